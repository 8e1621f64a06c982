#pragma once
// The program's icon, also the main window's.
#include <QIcon>

QIcon IconoTolvane();
