#pragma once
// Reading a file that must not be larger than a limit without setting aside
// memory for the limit: only what the file holds is kept.
#include <QByteArray>
#include <QIODevice>

// At most maxBytes bytes from the device's current position; fewer when it ends
// first. A caller that refuses files past a limit asks for one byte more than
// the limit. Errors show in the device's error state.
QByteArray ReadUpTo(QIODevice& device, qint64 maxBytes);
