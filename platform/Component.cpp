/*
 * Checks and stores component names; SetName relies on IsValidIdent, which accepts only ASCII
 * letters, digits and "_", with no digit first.
 */
#include "platform/Component.h"

namespace {
bool IsAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
} // namespace

bool TComponent::IsValidIdent(const QString& name)
{
    if (name.isEmpty())
        return false;
    // The first character is checked on its own, since the loop below also lets digits through.
    if (!IsAsciiLetter(name[0]) && name[0] != QLatin1Char('_'))
        return false;
    for (QChar c : name) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!IsAsciiLetter(c) && !digit && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

void TComponent::SetName(const QString& name)
{
    // An empty name clears it; anything else must be an identifier.
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    // Reached only after the check, so a rejected name leaves the old one in place.
    name_ = name;
}
