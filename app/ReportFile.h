#pragma once
// Saving the report's lines as a file.
#include <QString>
#include <QStringList>

namespace ReportFile {

// Writes the lines in the ANSI code page, each followed by CR LF, to a temporary
// file beside path and renames it over path once it is complete and on disk. On
// failure it raises EFileError with the system's reason and leaves no partial file
// behind, nor does a termination signal: an earlier file at path stays as it was.
void Save(const QStringList& lines, const QString& path);

} // namespace ReportFile
