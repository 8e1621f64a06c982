// The registry-file syntax of a hive: reading it strictly (a hive that does not
// parse is reported, never guessed at) and writing it back.
#include "platform/Exceptions.h"
#include "platform/RegistryHive.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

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
        : hiveName_(hiveName), fileName_(fileName), writtenSize_(bytes.size())
    {
        if (bytes.size() > MaxHiveBytes)
            fail(QStringLiteral("the file is larger than %1 bytes").arg(MaxHiveBytes));
        split(bytes);
        collectNamedPaths();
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

    // Every key the file gives a [key] line of its own: its line is already
    // counted in the file's size.
    void collectNamedPaths()
    {
        QList<QStringView> paths;
        for (const QString& line : std::as_const(lines_)) {
            const QStringView trimmed = QStringView(line).trimmed();
            const qsizetype below = trimmed.indexOf(u'\\');
            if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && below > 0)
                paths.append(trimmed.sliced(below + 1, trimmed.size() - below - 2));
        }
        namedPaths_.reserve(paths.size());
        for (QStringView path : std::as_const(paths))
            namedPaths_.insert(path.toString().toCaseFolded());
    }

    void header(const QString& line)
    {
        if (!line.endsWith(u']'))
            fail(QStringLiteral("a key line must end with \"]\""));
        const QString path = line.mid(1, line.size() - 2);
        if (path.startsWith(u'-'))
            fail(QStringLiteral("a key deletion has no place in a hive"));
        if (path.count(u'\\') > MaxKeyDepth)
            fail(QStringLiteral("a key path deeper than %1 levels").arg(MaxKeyDepth));
        const QStringList parts = path.split(u'\\');
        if (parts.contains(QString()))
            fail(QStringLiteral("a key path with an empty key name"));
        if (!SameName(parts.first(), hiveName_))
            fail(QStringLiteral("a key outside %1").arg(hiveName_));
        const QStringList below = parts.mid(1);
        for (const QString& name : below) {
            if (name.size() > MaxKeyNameLength)
                fail(QStringLiteral("a key name longer than %1 characters").arg(MaxKeyNameLength));
        }
        Key* key = &hive_.root;
        qsizetype pathLength = hiveName_.size();
        QString foldedPath;
        for (const QString& name : below) {
            const QString foldedName = name.toCaseFolded();
            if (!foldedPath.isEmpty())
                foldedPath += u'\\';
            foldedPath += foldedName;
            pathLength += 1 + name.size();
            key = subkey(key, name, foldedName, foldedPath, pathLength);
        }
        current_ = key;
    }

    // The named subkey, added when missing. Keys are looked up by name in an
    // index, so that a hive of many keys reads in time in proportion to its size.
    Key* subkey(Key* parent, const QString& name, const QString& foldedName, const QString& foldedPath,
                qsizetype pathLength)
    {
        Key*& found = subkeys_[{parent, foldedName}];
        if (found)
            return found;
        // Written back, every key gets a line with its full path, also one that
        // the file only names as part of a deeper path; so a few deep paths can
        // make a text many times the size of the file, and that text must stay
        // within the limit too.
        if (!namedPaths_.contains(foldedPath)) {
            writtenSize_ += pathLength + 4; // "[", "]", the line break and the blank line
            if (writtenSize_ > MaxHiveBytes)
                fail(QStringLiteral("the hive written out would be larger than %1 bytes").arg(MaxHiveBytes));
        }
        parent->subkeys.emplace_back(name);
        found = &parent->subkeys.back();
        return found;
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
        // A name given twice in a key keeps its last value, in the first one's place.
        const std::pair<const Key*, QString> id{current_, value.name.toCaseFolded()};
        const auto known = values_.constFind(id);
        if (known != values_.constEnd()) {
            current_->values[*known] = value;
        } else {
            values_.insert(id, current_->values.size());
            current_->values.append(value);
        }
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
    qsizetype writtenSize_; // the file's size and the lines of keys it does not name itself
    QSet<QString> namedPaths_; // case-folded, below the root
    // Keys and values read so far, by their parent and their case-folded name.
    QHash<std::pair<const Key*, QString>, Key*> subkeys_;
    QHash<std::pair<const Key*, QString>, qsizetype> values_;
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

void AppendKeyLines(const Key& key, const QString& path, QString& out)
{
    out += u'[' + path + QStringLiteral("]\n");
    for (const Value& v : key.values)
        out += (v.name.isEmpty() ? QStringLiteral("@") : Quote(v.name)) + u'=' + DataText(v) + u'\n';
    out += u'\n';
}

} // namespace

Hive Parse(const QByteArray& bytes, const QString& hiveName, const QString& fileName)
{
    return Parser(bytes, hiveName, fileName).run();
}

// Keys in depth-first order, subkeys alphabetically, walked with a stack of our
// own rather than by recursion; the text stops growing once past the limit.
std::optional<QByteArray> Serialize(const Hive& hive)
{
    QString out = Signature + QStringLiteral("\n\n");
    QString path = hive.root.name;
    if (!hive.root.values.isEmpty() || hive.root.subkeys.empty())
        AppendKeyLines(hive.root, path, out);

    struct Level {
        std::vector<const Key*> subkeys;
        std::size_t next;
        qsizetype pathLength;
    };
    std::vector<Level> levels;
    levels.push_back(Level{SortedSubkeys(hive.root), 0, path.size()});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.subkeys.size()) {
            levels.pop_back();
            continue;
        }
        const Key& key = *level.subkeys[level.next++];
        path.truncate(level.pathLength);
        path += u'\\' + key.name;
        AppendKeyLines(key, path, out);
        if (out.size() > MaxHiveBytes) // a UTF-8 byte or more for every character
            return std::nullopt;
        levels.push_back(Level{SortedSubkeys(key), 0, path.size()});
    }
    QByteArray bytes = out.toUtf8();
    if (bytes.size() > MaxHiveBytes)
        return std::nullopt;
    return bytes;
}

} // namespace RegistryHive
