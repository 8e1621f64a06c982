/*
 * Reads in 64 KiB chunks into a growing array, so memory follows the bytes actually read, never
 * the limit asked for.
 */
#include "platform/ReadUpTo.h"

#include <array>

QByteArray ReadUpTo(QIODevice& device, qint64 maxBytes)
{
    QByteArray bytes;
    std::array<char, 64 * 1024> chunk;
    while (bytes.size() < maxBytes) {
        const qint64 wanted = qMin<qint64>(qint64(chunk.size()), maxBytes - bytes.size());
        const qint64 got = device.read(chunk.data(), wanted);
        if (got <= 0)
            break;
        bytes.append(chunk.data(), got);
    }
    return bytes;
}
