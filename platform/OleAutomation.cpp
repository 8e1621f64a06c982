/*
 * Serves automation objects from two process-wide tables: class factories and running objects,
 * both keyed by class identifier. A program identifier is first turned into its class identifier
 * through the registry. That identifier is then looked up in one of the tables, with case and
 * surrounding spaces ignored. Servers in the process fill and empty the tables through the
 * Register and Revoke calls.
 */
#include "platform/OleAutomation.h"

#include "platform/Registry.h"

#include <map>

namespace {

// Class identifiers are compared without regard to letter case, as GUID texts are.
QString ClassKey(const QString& clsid) { return clsid.trimmed().toUpper(); }

// A function-local static is built on first use, so registrations made during static
// initialisation elsewhere find the map ready.
std::map<QString, OleAutomation::Factory>& Factories()
{
    static std::map<QString, OleAutomation::Factory> factories;
    return factories;
}

std::map<QString, OleObject>& RunningObjects()
{
    // The table holds shared pointers, so a registered object stays alive until it is revoked,
    // even when nothing else refers to it.
    static std::map<QString, OleObject> running;
    return running;
}

} // namespace

namespace OleAutomation {

QString CLSIDFromProgID(const QString& progId)
{
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_CLASSES_ROOT);
    QString clsid;
    // An empty program identifier, a missing key and an empty default value all end in "Invalid
    // class string". A default value that is not text makes ReadString raise its own registry
    // error instead.
    if (!progId.isEmpty() && registry.OpenKeyReadOnly(progId + "\\CLSID"))
        clsid = registry.ReadString("").trimmed();
    if (clsid.isEmpty())
        throw EOleSysError("Invalid class string");
    return clsid;
}

OleObject FindActiveObject(const QString& clsid)
{
    auto found = RunningObjects().find(ClassKey(clsid));
    return found == RunningObjects().end() ? nullptr : found->second;
}

OleObject GetActiveOleObject(const QString& progId)
{
    OleObject object = FindActiveObject(CLSIDFromProgID(progId));
    if (!object)
        throw EOleSysError("Operation unavailable");
    return object;
}

OleObject CreateOleObject(const QString& progId)
{
    auto found = Factories().find(ClassKey(CLSIDFromProgID(progId)));
    // A registration with an empty factory is kept in the table but is refused here like a missing
    // one.
    if (found == Factories().end() || !found->second)
        throw EOleSysError("Class not registered");
    OleObject object = found->second();
    if (!object)
        throw EOleSysError("Server execution failed");
    return object;
}

void RegisterClassFactory(const QString& clsid, Factory factory)
{
    // Registering the same class again replaces its factory; keys " {abc} " and "{ABC}" are one
    // entry.
    Factories()[ClassKey(clsid)] = std::move(factory);
}

void RevokeClassFactory(const QString& clsid) { Factories().erase(ClassKey(clsid)); }

void RegisterActiveObject(const QString& clsid, OleObject object)
{
    RunningObjects()[ClassKey(clsid)] = std::move(object);
}

void RevokeActiveObject(const QString& clsid) { RunningObjects().erase(ClassKey(clsid)); }

} // namespace OleAutomation
