#pragma once
// The error of the Simple MAPI message, raised by everything that hands it to
// the mail program.
#include "platform/Exceptions.h"

TOLVANE_EXCEPTION(EJclEmailError, Exception)
