#pragma once
// Owners of the libcurl handles of the HTTP client component. Private to the
// platform layer: nothing outside platform/ includes this header.
#include "platform/Exceptions.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

namespace CurlHandles {

// Raised right after the libcurl call that failed, naming it.
[[noreturn]] void Fail(const char* what, const char* reason);

// One handle, freed with its cleanup function; copy deleted, move nulls the source.
template <typename Handle, void (*Cleanup)(Handle*)>
class Owner {
public:
    Owner() = default;
    explicit Owner(Handle* handle) : handle_(handle) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Owner& operator=(Owner&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Handle* get() const { return handle_; }
    void reset() noexcept
    {
        if (handle_)
            Cleanup(handle_);
        handle_ = nullptr;
    }

private:
    Handle* handle_ = nullptr;
};

inline void CleanupEasy(CURL* h) { curl_easy_cleanup(h); }
inline void CleanupSlist(curl_slist* l) { curl_slist_free_all(l); }
inline void CleanupMime(curl_mime* m) { curl_mime_free(m); }
// A share still attached to a handle is not freed by libcurl; owners detach first.
inline void CleanupShare(CURLSH* s) { curl_share_cleanup(s); }

using Easy = Owner<CURL, CleanupEasy>;
using Slist = Owner<curl_slist, CleanupSlist>;
using Mime = Owner<curl_mime, CleanupMime>;
using Share = Owner<CURLSH, CleanupShare>;

Easy NewEasy();
Share NewCookieShare();
Slist NewSlist(const QStringList& lines);

// Every option is checked: a refused option raises EHttpError naming it.
template <typename Value>
void SetOpt(CURL* h, CURLoption option, Value value, const char* name)
{
    const CURLcode rc = curl_easy_setopt(h, option, value);
    if (rc != CURLE_OK)
        Fail(name, curl_easy_strerror(rc));
}

#define TOLVANE_SETOPT(handle, option, value) CurlHandles::SetOpt(handle, option, value, #option)

} // namespace CurlHandles
