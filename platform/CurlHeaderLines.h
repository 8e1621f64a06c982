#pragma once
// Header lines of a request in the form libcurl needs to send each one as it
// stands. Private to the platform layer, like CurlHandles.h.
#include <QString>
#include <QStringList>

namespace CurlHeaderLines {

// libcurl reads "Name:" with nothing after the colon as "leave this header
// out", and a line that names a header it makes itself as that header's
// replacement. So a line with an empty value goes in libcurl's form for an
// empty header ("Name;"), and when a line names Accept, libcurl's own Accept
// goes first, written out, so that both are sent. Other lines are kept as they
// are, in their order. (A request carries one Host header only: libcurl sends
// the first Host line in place of its own, as HTTP allows no second one.)
QStringList SentAsGiven(const QStringList& lines);

} // namespace CurlHeaderLines
