#include "platform/CurlHandles.h"

#include <mutex>

namespace CurlHandles {

void Fail(const char* what, const char* reason)
{
    throw EHttpError(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(reason)));
}

namespace {

// curl_global_init is not thread-safe; run it once, before the first handle.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

Easy NewEasy()
{
    GlobalInit();
    Easy easy(curl_easy_init());
    if (!easy.get())
        Fail("curl_easy_init", "no handle");
    return easy;
}

Share NewCookieShare()
{
    GlobalInit();
    Share share(curl_share_init());
    if (!share.get())
        Fail("curl_share_init", "no handle");
    const CURLSHcode rc = curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    if (rc != CURLSHE_OK)
        Fail("CURLSHOPT_SHARE", curl_share_strerror(rc));
    return share;
}

Slist NewSlist(const QStringList& lines)
{
    Slist list;
    for (const QString& line : lines) {
        curl_slist* grown = curl_slist_append(list.get(), line.toUtf8().constData());
        if (!grown)
            Fail("curl_slist_append", "out of memory");
        // The first append makes the list; later ones return the same head.
        if (!list.get())
            list = Slist(grown);
    }
    return list;
}

} // namespace CurlHandles
