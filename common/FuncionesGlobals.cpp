// The application log globals of the unit Funciones, set up when the program
// starts: the switch off and the list empty. The list is never freed; it lives
// as long as the process.
#include "common/Funciones.h"

namespace Funciones {

bool tiene_log = false;
QStringList* log_de_la_aplicacion = new QStringList();

} // namespace Funciones
