/*
 * Reads the proxy settings for the constructor from the current user's registry key. It creates
 * that key, and any missing value with an empty default, so the settings can be edited by hand. A
 * proxy is switched on only when HOST holds text. Then the user, the password, a port within
 * 1-65535 and an authentication kind taken from a stored number are applied.
 */
#include "https/HttpsClient.h"

#include "platform/Registry.h"

namespace {

const QString ProxyKey = QStringLiteral("Software\\Velmora\\Proxy");

// Values a user may not have written yet get their type and an empty default,
// so that they can be filled in by hand.
void CreateMissingValues(TRegistry& reg)
{
    if (!reg.ValueExists(QStringLiteral("HOST")))
        reg.WriteString(QStringLiteral("HOST"), QString());
    if (!reg.ValueExists(QStringLiteral("PORT")))
        reg.WriteInteger(QStringLiteral("PORT"), 0);
    if (!reg.ValueExists(QStringLiteral("AUTENTICATION")))
        reg.WriteInteger(QStringLiteral("AUTENTICATION"), 0);
    if (!reg.ValueExists(QStringLiteral("USER")))
        reg.WriteString(QStringLiteral("USER"), QString());
    if (!reg.ValueExists(QStringLiteral("PASS")))
        reg.WriteString(QStringLiteral("PASS"), QString());
}

// 1, 2 and 3 pick Basic, Digest and NTLM; any other number, including the default 0, means no
// authentication.
TSBHTTPProxyAuthentication AuthenticationKind(int value)
{
    switch (value) {
    case 1:
        return TSBHTTPProxyAuthentication::wtaBasic;
    case 2:
        return TSBHTTPProxyAuthentication::wtaDigest;
    case 3:
        return TSBHTTPProxyAuthentication::wtaNTLM;
    default:
        return TSBHTTPProxyAuthentication::wtaNoAuthentication;
    }
}

} // namespace

void THttpsClient::seteo_proxy()
{
    TRegistry reg;
    reg.SetRootKey(HKEY::HKEY_CURRENT_USER);
    // Passing true lets OpenKey create the key when it is missing; if the key cannot be opened,
    // the client is left without a proxy.
    if (!reg.OpenKey(ProxyKey, true))
        return;
    CreateMissingValues(reg);
    const QString host = reg.ReadString(QStringLiteral("HOST"));
    if (!host.isEmpty()) {
        SetHTTPProxyHost(host);
        SetHTTPProxyUsername(reg.ReadString(QStringLiteral("USER")));
        SetHTTPProxyPassword(reg.ReadString(QStringLiteral("PASS")));
        const int port = reg.ReadInteger(QStringLiteral("PORT"));
        // A port of 0, the default, or one out of range is not set, and the port stays as the
        // client had it.
        if (port >= 1 && port <= 65535)
            SetHTTPProxyPort(port);
        SetHTTPProxyAuthentication(AuthenticationKind(reg.ReadInteger(QStringLiteral("AUTENTICATION"))));
        SetUseHTTPProxy(true);
    }
    reg.CloseKey();
}
