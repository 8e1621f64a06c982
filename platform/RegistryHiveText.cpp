// The registry-file syntax of a hive: reading it strictly (a hive that does not
// parse is reported, never guessed at) and writing it back.
#include "platform/Exceptions.h"
#include "platform/RegistryHive.h"

#include <QStringDecoder>

namespace RegistryHive {

namespace {

const QString Signature = QStringLiteral("Windows Registry Editor Version 5.00");
constexpr int BytesPerHexLine = 25;

bool IsHexDigits(const QString& s, int maxDigits)
{
    if (s.isEmpty() || s.size() > maxDigits)
        return false;
    for (QChar c : s) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

class Parser {
public:
    Parser(const QByteArray& bytes, const QString& hiveName, const QString& fileName)
        : hiveName_(hiveName), fileName_(fileName)
    {
        split(bytes);
    }

    Hive run()
    {
        hive_.root.name = hiveName_;
        bool first = true;
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            const QString line = lines_.at(index_).trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            if (first && (line == Signature || line == QLatin1String("REGEDIT4"))) {
                first = false;
                continue;
            }
            first = false;
            if (line.startsWith(u'['))
                header(line);
            else if (line.startsWith(u'"') || line.startsWith(u'@'))
                valueLine(line);
            else
                fail(QStringLiteral("expected a [key] line or a \"name\"=value line"));
        }
        return std::move(hive_);
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw ERegistryException(QStringLiteral("Registry hive \"%1\", line %2: %3")
                                     .arg(fileName_)
                                     .arg(index_ + 1)
                                     .arg(what));
    }

    void split(const QByteArray& bytes)
    {
        QByteArray text = bytes;
        if (text.startsWith("\xEF\xBB\xBF"))
            text.remove(0, 3);
        const QList<QByteArray> raw = text.split('\n');
        for (index_ = 0; index_ < raw.size(); ++index_) {
            QByteArray line = raw.at(index_);
            if (line.endsWith('\r'))
                line.chop(1);
            QStringDecoder utf8(QStringDecoder::Utf8);
            lines_.append(utf8.decode(line));
            if (utf8.hasError())
                fail(QStringLiteral("the text is not UTF-8"));
        }
    }

    void header(const QString& line)
    {
        if (!line.endsWith(u']'))
            fail(QStringLiteral("a key line must end with \"]\""));
        const QString path = line.mid(1, line.size() - 2);
        if (path.startsWith(u'-'))
            fail(QStringLiteral("a key deletion has no place in a hive"));
        const QStringList parts = path.split(u'\\');
        if (parts.contains(QString()))
            fail(QStringLiteral("a key path with an empty key name"));
        if (!SameName(parts.first(), hiveName_))
            fail(QStringLiteral("a key outside %1").arg(hiveName_));
        current_ = &hive_.create(parts.mid(1));
    }

    // A quoted text from position pos (at the opening quote); pos ends after the closing one.
    QString quoted(const QString& line, qsizetype& pos) const
    {
        QString text;
        for (++pos; pos < line.size(); ++pos) {
            QChar c = line.at(pos);
            if (c == u'"') {
                ++pos;
                return text;
            }
            if (c == u'\\') {
                if (++pos == line.size())
                    break;
                c = line.at(pos);
            }
            text.append(c);
        }
        fail(QStringLiteral("a quoted text without its closing quote"));
    }

    void skipBlanks(const QString& line, qsizetype& pos) const
    {
        while (pos < line.size() && (line.at(pos) == u' ' || line.at(pos) == u'\t'))
            ++pos;
    }

    void valueLine(const QString& line)
    {
        if (!current_)
            fail(QStringLiteral("a value before any [key] line"));
        qsizetype pos = 0;
        Value value;
        if (line.startsWith(u'@'))
            pos = 1;
        else
            value.name = quoted(line, pos);
        skipBlanks(line, pos);
        if (pos == line.size() || line.at(pos) != u'=')
            fail(QStringLiteral("a value name must be followed by \"=\""));
        ++pos;
        skipBlanks(line, pos);
        data(line.mid(pos), value);
        if (Value* old = current_->value(value.name))
            *old = value;
        else
            current_->values.append(value);
    }

    void data(const QString& text, Value& value)
    {
        if (text.startsWith(u'"')) {
            qsizetype pos = 0;
            const QString s = quoted(text, pos);
            if (pos != text.size())
                fail(QStringLiteral("text after the closing quote"));
            value.kind = KindString;
            value.data = StringData(s);
        } else if (text.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = text.mid(6);
            if (!IsHexDigits(digits, 8))
                fail(QStringLiteral("a dword needs one to eight hexadecimal digits"));
            value.kind = KindDword;
            value.data = DwordData(digits.toUInt(nullptr, 16));
        } else if (text.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            hex(text, value);
        } else if (text == QLatin1String("-")) {
            fail(QStringLiteral("a value deletion has no place in a hive"));
        } else {
            fail(QStringLiteral("value data that is neither \"text\", dword: nor hex:"));
        }
    }

    void hex(const QString& text, Value& value)
    {
        const qsizetype colon = text.indexOf(u':');
        const QString kind = text.left(colon).toLower();
        if (kind == QLatin1String("hex"))
            value.kind = KindBinary;
        else if (kind.startsWith(QLatin1String("hex(")) && kind.endsWith(u')')
                 && IsHexDigits(kind.mid(4, kind.size() - 5), 8))
            value.kind = kind.mid(4, kind.size() - 5).toUInt(nullptr, 16);
        else
            fail(QStringLiteral("hex data must begin with hex: or hex(type):"));
        QString bytes = text.mid(colon + 1).trimmed();
        while (bytes.endsWith(u'\\')) { // long data goes on over the next lines
            bytes.chop(1);
            if (++index_ == lines_.size())
                fail(QStringLiteral("hex data goes on past the end of the file"));
            bytes += lines_.at(index_).trimmed();
        }
        if (bytes.isEmpty())
            return;
        for (const QString& byte : bytes.split(u',')) {
            const QString digits = byte.trimmed();
            if (!IsHexDigits(digits, 2))
                fail(QStringLiteral("hex data must be bytes of two hexadecimal digits"));
            value.data.append(static_cast<char>(digits.toUInt(nullptr, 16)));
        }
    }

    QString hiveName_;
    QString fileName_;
    QStringList lines_;
    qsizetype index_ = 0;
    Hive hive_;
    Key* current_ = nullptr;
};

QString Quote(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    quoted.append(u'"');
    return quoted;
}

QString HexBytes(const QByteArray& data)
{
    QString text;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0)
            text += (i % BytesPerHexLine == 0) ? QStringLiteral(",\\\n  ") : QStringLiteral(",");
        text += QStringLiteral("%1").arg(static_cast<uchar>(data[i]), 2, 16, QLatin1Char('0'));
    }
    return text;
}

// A string goes in quotes when it reads back the same; one with line breaks or
// other controls, or that is not a proper UTF-16 string, goes as hex(1).
bool QuotableString(const Value& value)
{
    const QString text = TextOfData(value.data);
    return value.data == StringData(text) && WritableName(text)
        && QString::fromUtf8(text.toUtf8()) == text;
}

QString DataText(const Value& value)
{
    if (value.kind == KindString && QuotableString(value))
        return Quote(TextOfData(value.data));
    if (value.kind == KindDword && value.data.size() == 4)
        return QStringLiteral("dword:%1").arg(DwordOfData(value.data), 8, 16, QLatin1Char('0'));
    if (value.kind == KindBinary)
        return QStringLiteral("hex:") + HexBytes(value.data);
    return QStringLiteral("hex(%1):").arg(value.kind, 0, 16) + HexBytes(value.data);
}

std::vector<const Key*> SortedSubkeys(const Key& key)
{
    std::vector<const Key*> sorted;
    for (const Key& k : key.subkeys)
        sorted.push_back(&k);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Key* a, const Key* b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

void WriteKey(const Key& key, const QString& path, bool isRoot, QString& out)
{
    if (!isRoot || !key.values.isEmpty() || key.subkeys.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const Value& v : key.values)
            out += (v.name.isEmpty() ? QStringLiteral("@") : Quote(v.name)) + u'=' + DataText(v) + u'\n';
        out += u'\n';
    }
    for (const Key* sub : SortedSubkeys(key))
        WriteKey(*sub, path + u'\\' + sub->name, false, out);
}

} // namespace

Hive Parse(const QByteArray& bytes, const QString& hiveName, const QString& fileName)
{
    return Parser(bytes, hiveName, fileName).run();
}

QByteArray Serialize(const Hive& hive)
{
    QString out = Signature + QStringLiteral("\n\n");
    WriteKey(hive.root, hive.root.name, true, out);
    return out.toUtf8();
}

} // namespace RegistryHive
