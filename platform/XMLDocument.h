#pragma once
// The XML document object model over QDomDocument, with namespace processing on.
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

enum class TNodeType {
    ntReserved, ntElement, ntAttribute, ntText, ntCData, ntEntityRef, ntEntity,
    ntProcessingInstr, ntComment, ntDocument, ntDocType, ntDocFragment, ntNotation
};

// A node of a parsed document, or none (IsNull). Cheap to copy: it refers to the
// node inside its document, which must outlive it.
class IXMLNode {
public:
    IXMLNode() = default;
    explicit IXMLNode(const QDomNode& node) : node_(node) {}

    bool IsNull() const { return node_.isNull(); }
    explicit operator bool() const { return !IsNull(); }

    QString NodeName() const;     // qualified name: prefix, ":" and local name, or the bare name
    QString LocalName() const;    // the name without prefix
    QString NamespaceURI() const; // empty when the node has none
    TNodeType NodeType() const;
    QList<IXMLNode> ChildNodes() const; // in document order, every node type
    // An element with exactly one child node, that child being a text node.
    bool IsTextElement() const;
    QString Text() const; // the text of a text element; empty for any other node

    const QDomNode& DomNode() const { return node_; }

private:
    QDomNode node_;
};

class TXMLDocument {
public:
    QStringList& XML() { return lines_; } // the document text, one item a line
    const QStringList& XML() const { return lines_; }

    bool Active() const { return active_; }
    // True parses the text lines (joined with CR LF); a text that is not
    // well-formed raises EXMLDocError with the parser's message, line and column.
    // False drops the parsed document.
    void SetActive(bool value);
    // Reads the file and parses it (the encoding comes from the file itself);
    // raises EFileError when it cannot be read, EXMLDocError when it does not parse.
    void LoadFromFile(const QString& path);

    IXMLNode DocumentElement() const; // the root element, none when inactive

private:
    void Parse(const QByteArray& bytes, const QString& source);

    QStringList lines_;
    QDomDocument document_;
    bool active_ = false;
};
