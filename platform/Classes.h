#pragma once
// Streams and string-list helpers that the library passes between its parts.
#include <QByteArray>
#include <QString>
#include <QStringList>

// A positioned sequence of bytes.
class TStream {
public:
    virtual ~TStream() = default;
    virtual qint64 Read(char* buffer, qint64 count) = 0;
    virtual qint64 Write(const char* buffer, qint64 count) = 0;
    virtual qint64 Size() const = 0;
    virtual void SetSize(qint64 size) = 0;
    virtual qint64 Position() const = 0;
    virtual void SetPosition(qint64 position) = 0;

    // The bytes from the current position to the end; the position moves to the end.
    QByteArray ReadRemaining();
    void WriteBytes(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
};

// A stream held in memory.
class TMemoryStream : public TStream {
public:
    qint64 Read(char* buffer, qint64 count) override;
    qint64 Write(const char* buffer, qint64 count) override;
    qint64 Size() const override { return data_.size(); }
    void SetSize(qint64 size) override;
    qint64 Position() const override { return position_; }
    void SetPosition(qint64 position) override;

    void Clear(); // empty, position 0
    const QByteArray& Bytes() const { return data_; }

private:
    QByteArray data_;
    qint64 position_ = 0;
};

// A memory stream whose bytes are text in the ANSI code page.
class TStringStream : public TMemoryStream {
public:
    QString DataString() const; // the whole content decoded from the ANSI code page
};

namespace Strings {

// The text of a string list: every line followed by CR LF.
QString Text(const QStringList& lines);

} // namespace Strings
