#pragma once
// The program's command-line parameters, numbered as the Windows runtime numbers
// them: 0 is the program itself, 1 the first argument. An empty argument is
// skipped, as the Windows runtime skips an argument that is only "".
#include <QString>
#include <QStringList>

// The arguments after the program, empty ones left out.
int ParamCount();
// Argument i; empty text past the last one (and for a negative i).
QString ParamStr(int i);

namespace CommandLine {

// Replaces the process's argument list (program first, as argv gives it). The
// entry point passes argv; tests pass the arguments they want to try.
void SetArguments(const QStringList& arguments);
// Goes back to the arguments of the running application.
void Reset();

} // namespace CommandLine
