/*
 * Stands in for an X display that takes connections but never answers. It listens on the first
 * free loopback port for display numbers 100 to 199 and reports whether a client connected within
 * a time limit.
 */
#include "SilentDisplay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// X display N listens on TCP port 6000 + N.
constexpr int FirstPort = 6000;

} // namespace

SilentDisplay::SilentDisplay()
{
    // A failed socket() ends the search at once, while a port already taken moves on to the next
    // number.
    for (int number = 100; number < 200; ++number) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(FirstPort + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
            fd_ = fd;
            number_ = number;
            return;
        }
        ::close(fd);
    }
}

SilentDisplay::~SilentDisplay()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString SilentDisplay::Name() const
{
    return QStringLiteral("127.0.0.1:%1").arg(number_);
}

bool SilentDisplay::Connected(int limitMs) const
{
    // The connection waits in the backlog, taken by the system but never answered.
    pollfd waiting = {fd_, POLLIN, 0};
    // poll returns 1 when a connection waits to be accepted and 0 on timeout.
    return ::poll(&waiting, 1, limitMs) == 1;
}
