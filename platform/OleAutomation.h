#pragma once
// Late-bound automation: objects found by program identifier, members called by
// name. Linux has no system-wide object server, so the class registrations and
// the table of running objects are the process's own; the program identifier
// still resolves to its class identifier through HKEY_CLASSES_ROOT, as it does
// where automation servers are installed.
#include "platform/Exceptions.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

TOLVANE_EXCEPTION(EOleError, Exception)
TOLVANE_EXCEPTION(EOleSysError, EOleError) // the system refused: unknown class, nothing running

class OleDispatch;
using OleObject = std::shared_ptr<OleDispatch>;

// One automation object. Member names are matched without regard to letter case.
class OleDispatch {
public:
    virtual ~OleDispatch() = default;
    // A property read or a method call whose result is an object.
    virtual OleObject GetObject(const QString& member, const QVariantList& args = {}) = 0;
    // A method call whose result, if any, is dropped.
    virtual void Call(const QString& member, const QVariantList& args = {}) = 0;
    virtual void SetProperty(const QString& member, const QVariant& value) = 0;
};

namespace OleAutomation {
// The class identifier registered for a program identifier: the default value of
// HKEY_CLASSES_ROOT "<progId>\CLSID". Raises EOleSysError "Invalid class string"
// when the program identifier is not registered.
QString CLSIDFromProgID(const QString& progId);

// The running object of a class, or null when none is running.
OleObject FindActiveObject(const QString& clsid);
// The running object of a program identifier; raises EOleSysError when none runs.
OleObject GetActiveOleObject(const QString& progId);
// A new object of a program identifier from its class's factory; raises
// EOleSysError "Class not registered" when no factory serves the class.
OleObject CreateOleObject(const QString& progId);

// Registration by the servers that live in this process (and by tests).
using Factory = std::function<OleObject()>;
void RegisterClassFactory(const QString& clsid, Factory factory);
void RevokeClassFactory(const QString& clsid);
void RegisterActiveObject(const QString& clsid, OleObject object);
void RevokeActiveObject(const QString& clsid);
} // namespace OleAutomation
