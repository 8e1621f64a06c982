#pragma once
// The platform's exception classes. Every error that the system reports by
// exception derives from Exception, whose Message() is the text the user sees.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

#define TOLVANE_EXCEPTION(Name, Base)          \
    class Name : public Base {                 \
    public:                                    \
        using Base::Base;                      \
    };

TOLVANE_EXCEPTION(EConvertError, Exception)      // text that is not a date or number
TOLVANE_EXCEPTION(EListError, Exception)         // index out of a list's range
TOLVANE_EXCEPTION(EFileError, Exception)         // file that cannot be read or written
TOLVANE_EXCEPTION(EComponentError, Exception)    // invalid component name
TOLVANE_EXCEPTION(EXMLDocError, Exception)       // XML text that does not parse
TOLVANE_EXCEPTION(ERegistryException, Exception) // registry access and value types
TOLVANE_EXCEPTION(EDatabaseError, Exception)     // dataset layer (missing field, closed dataset)
TOLVANE_EXCEPTION(EHttpError, Exception)         // HTTP transport failures
