#include "platform/XMLDocument.h"

#include "platform/Exceptions.h"
#include "platform/ReadUpTo.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// Bounds on what is handed to the DOM builder. Nesting far deeper than any
// real document slows the builder to a crawl (a million levels take minutes)
// and its recursive code can run out of stack; a document larger than this is
// no answer or request of ours, only a way to exhaust memory.
constexpr int MaxDepth = 1000;
constexpr qint64 MaxBytes = 64LL * 1024 * 1024;

// The parser's message with its place; source names the file, if any.
[[noreturn]] void RaiseParseError(const QString& source, const QString& message, qint64 line, qint64 column)
{
    const QString place = QStringLiteral("line %1, column %2").arg(line).arg(column);
    if (source.isEmpty())
        throw EXMLDocError(QStringLiteral("%1 (%2)").arg(message, place));
    throw EXMLDocError(QStringLiteral("%1 (%2, %3)").arg(message, source, place));
}

// Walks the whole text once with the streaming reader, which keeps no tree, so
// that malformed or too deeply nested input is refused before the DOM sees it.
template <typename Input>
void CheckWellFormed(const Input& input, const QString& source)
{
    QXmlStreamReader reader(input);
    reader.setNamespaceProcessing(true);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MaxDepth)
            RaiseParseError(source, QStringLiteral("Elements nested deeper than %1 levels").arg(MaxDepth),
                            reader.lineNumber(), reader.columnNumber());
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError())
        RaiseParseError(source, reader.errorString(), reader.lineNumber(), reader.columnNumber());
}

template <typename Input>
QDomDocument BuildDom(const Input& input, const QString& source)
{
    CheckWellFormed(input, source);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(input, true, &message, &line, &column))
        RaiseParseError(source, message, line, column);
    if (document.documentElement().isNull())
        RaiseParseError(source, QStringLiteral("The document has no root element"), line, column);
    return document;
}

// The text of a file's bytes in the encoding that the file declares (byte
// order mark or XML declaration), UTF-8 when it declares none.
QString DecodeDocumentText(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    reader.readNext();
    if (reader.tokenType() == QXmlStreamReader::StartDocument && !reader.documentEncoding().isEmpty()) {
        QStringDecoder decoder(reader.documentEncoding().toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QStringList SplitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    QStringList lines = unified.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString IXMLNode::NodeName() const
{
    return node_.nodeName();
}

QString IXMLNode::LocalName() const
{
    if (node_.isElement() || node_.isAttr()) {
        const QString local = node_.localName();
        if (!local.isEmpty())
            return local;
        const QString name = node_.nodeName();
        return name.mid(name.indexOf(u':') + 1);
    }
    return node_.nodeName();
}

QString IXMLNode::NamespaceURI() const
{
    return node_.namespaceURI();
}

TNodeType IXMLNode::NodeType() const
{
    switch (node_.nodeType()) {
    case QDomNode::ElementNode: return TNodeType::ntElement;
    case QDomNode::AttributeNode: return TNodeType::ntAttribute;
    case QDomNode::TextNode: return TNodeType::ntText;
    case QDomNode::CDATASectionNode: return TNodeType::ntCData;
    case QDomNode::EntityReferenceNode: return TNodeType::ntEntityRef;
    case QDomNode::EntityNode: return TNodeType::ntEntity;
    case QDomNode::ProcessingInstructionNode: return TNodeType::ntProcessingInstr;
    case QDomNode::CommentNode: return TNodeType::ntComment;
    case QDomNode::DocumentNode: return TNodeType::ntDocument;
    case QDomNode::DocumentTypeNode: return TNodeType::ntDocType;
    case QDomNode::DocumentFragmentNode: return TNodeType::ntDocFragment;
    case QDomNode::NotationNode: return TNodeType::ntNotation;
    default: return TNodeType::ntReserved;
    }
}

QList<IXMLNode> IXMLNode::ChildNodes() const
{
    QList<IXMLNode> children;
    for (QDomNode child = node_.firstChild(); !child.isNull(); child = child.nextSibling())
        children.append(IXMLNode(child));
    return children;
}

bool IXMLNode::IsTextElement() const
{
    if (!node_.isElement())
        return false;
    const QDomNode child = node_.firstChild();
    // A CDATA section counts as a text node for QDomNode::isText(), so the type is tested.
    return !child.isNull() && child.nextSibling().isNull() && child.nodeType() == QDomNode::TextNode;
}

QString IXMLNode::Text() const
{
    return IsTextElement() ? node_.firstChild().nodeValue() : QString();
}

void TXMLDocument::SetActive(bool value)
{
    if (value == active_)
        return;
    if (!value) {
        document_.clear();
        active_ = false;
        return;
    }
    const QString text = lines_.join(QStringLiteral("\r\n"));
    if (qint64(text.size()) * 2 > MaxBytes)
        RaiseParseError(QString(), QStringLiteral("The document is larger than %1 bytes").arg(MaxBytes), 1, 0);
    document_ = BuildDom(text, QString());
    active_ = true;
}

void TXMLDocument::LoadFromFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw EFileError(QStringLiteral("Cannot open file \"%1\". Is a directory").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = ReadUpTo(file, MaxBytes + 1); // one byte past the limit tells it is too large
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    SetActive(false);
    Parse(bytes, path);
}

void TXMLDocument::Parse(const QByteArray& bytes, const QString& source)
{
    if (bytes.size() > MaxBytes)
        RaiseParseError(source, QStringLiteral("The file is larger than %1 bytes").arg(MaxBytes), 1, 0);
    document_ = BuildDom(bytes, source);
    lines_ = SplitLines(DecodeDocumentText(bytes));
    active_ = true;
}

IXMLNode TXMLDocument::DocumentElement() const
{
    if (!active_)
        return IXMLNode();
    return IXMLNode(document_.documentElement());
}
