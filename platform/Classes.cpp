/*
 * Implements the byte streams and string-list text declared in Classes.h: a memory stream holds a
 * byte array and a position that may lie past its end, and reading or writing moves that position
 * by the bytes moved.
 */
#include "platform/Classes.h"

#include "platform/AnsiCodePage.h"

#include <algorithm>
#include <cstring>

QByteArray TStream::ReadRemaining()
{
    // Read may give fewer bytes than asked, so the array is cut to what came back.
    const qint64 count = std::max<qint64>(0, Size() - Position());
    QByteArray bytes(count, Qt::Uninitialized);
    const qint64 read = Read(bytes.data(), count);
    bytes.truncate(read);
    return bytes;
}

qint64 TMemoryStream::Read(char* buffer, qint64 count)
{
    // A position past the end leaves nothing to read, so n is 0 and the position stays.
    const qint64 available = std::max<qint64>(0, data_.size() - position_);
    const qint64 n = std::clamp<qint64>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, data_.constData() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

qint64 TMemoryStream::Write(const char* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the array: at position 10 of 4 bytes, writing 3 bytes makes it 13
    // long.
    if (position_ + count > data_.size())
        data_.resize(position_ + count);
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
}

void TMemoryStream::SetSize(qint64 size)
{
    data_.resize(std::max<qint64>(0, size));
    position_ = std::min(position_, data_.size());
}

void TMemoryStream::SetPosition(qint64 position)
{
    position_ = std::max<qint64>(0, position);
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

QString TStringStream::DataString() const
{
    return AnsiCodePage::Decode(Bytes());
}

namespace Strings {

QString Text(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace Strings
