#pragma once
// A parsed document for the reader tests; the document outlives its nodes.
#include "platform/XMLDocument.h"

#include <memory>

struct XmlDoc {
    explicit XmlDoc(const QString& text) : document(std::make_unique<TXMLDocument>())
    {
        document->XML() << text;
        document->SetActive(true);
    }
    IXMLNode Root() const { return document->DocumentElement(); }

    std::unique_ptr<TXMLDocument> document;
};

// The document <r><v>content</v></r>, content written as XML text.
inline XmlDoc ValueDoc(const QString& content)
{
    return XmlDoc(QStringLiteral("<r><v>") + content + QStringLiteral("</v></r>"));
}
