#include "platform/AnsiCodePage.h"

#include <clocale>
#include <iconv.h>
#include <locale.h>

namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined ones stand for themselves.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool DirectByte(char16_t c, char& byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == c) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// One iconv descriptor that transliterates into Windows-1252, used under the
// C.UTF-8 locale so that the user's LC_CTYPE does not change the outcome.
class Transliterator {
public:
    Transliterator()
    {
        locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        locale_t previous = locale_ ? uselocale(locale_) : static_cast<locale_t>(0);
        cd_ = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
        if (locale_)
            uselocale(previous);
    }
    ~Transliterator()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
        if (locale_)
            freelocale(locale_);
    }
    Transliterator(const Transliterator&) = delete;
    Transliterator& operator=(const Transliterator&) = delete;

    // The bytes for one character that has no direct byte, "?" when none fits.
    QByteArray Convert(const QString& character)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return "?";
        locale_t previous = locale_ ? uselocale(locale_) : static_cast<locale_t>(0);
        QByteArray in = character.toUtf8();
        char out[16];
        char* inPtr = in.data();
        size_t inLeft = static_cast<size_t>(in.size());
        char* outPtr = out;
        size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (locale_)
            uselocale(previous);
        QByteArray result(out, static_cast<qsizetype>(outPtr - out));
        if (rc == static_cast<size_t>(-1) || inLeft != 0 || result.isEmpty())
            return "?";
        return result;
    }

private:
    locale_t locale_ = static_cast<locale_t>(0);
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

} // namespace

namespace AnsiCodePage {

QByteArray Encode(const QString& text)
{
    // Nearly every character has its own byte: those are written straight into
    // a result of the text's length, up to the first one that has none.
    const qsizetype length = text.size();
    const char16_t* characters = reinterpret_cast<const char16_t*>(text.utf16());
    QByteArray result(length, Qt::Uninitialized);
    char* out = result.data();
    qsizetype i = 0;
    while (i < length && DirectByte(characters[i], out[i]))
        ++i;
    if (i == length)
        return result;
    result.truncate(i);
    thread_local Transliterator transliterator;
    for (; i < length; ++i) {
        char byte;
        const char16_t c = characters[i];
        if (DirectByte(c, byte)) {
            result.append(byte);
            continue;
        }
        // A surrogate pair is one character: transliterate both halves together.
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(characters[i + 1]))
            width = 2;
        result.append(transliterator.Convert(text.mid(i, width)));
        i += width - 1;
    }
    return result;
}

QString AsWritten(const QString& text)
{
    char byte;
    for (const QChar c : text) {
        if (!DirectByte(c.unicode(), byte))
            return Decode(Encode(text));
    }
    return text;
}

QString Decode(const QByteArray& bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(HighControls[b - 0x80]) : QChar(b);
    }
    return result;
}

} // namespace AnsiCodePage
