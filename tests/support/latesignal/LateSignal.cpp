// Preloaded into the program by tests of a stop signal that comes late: the
// report's rename(2) runs (or, with TOLVANE_LATE_SIGNAL=rename-fails, fails
// with EIO and renames nothing), and SIGTERM is sent to the process the moment
// it returns, before the program goes on. Every other rename is left alone. The
// file that TOLVANE_LATE_SIGNAL_MARK names, when set, is made as the signal goes,
// so that a test knows it was sent.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsReport(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const size_t length = std::strlen(name);
    return std::strncmp(name, "Reporte", 7) == 0 && length > 11 && std::strcmp(name + length - 4, ".csv") == 0;
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (!IsReport(to))
        return real(from, to);
    const char* mode = std::getenv("TOLVANE_LATE_SIGNAL");
    int result = -1;
    if (mode && std::strcmp(mode, "rename-fails") == 0)
        errno = EIO;
    else
        result = real(from, to);
    const int error = errno;
    if (const char* mark = std::getenv("TOLVANE_LATE_SIGNAL_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    ::kill(::getpid(), SIGTERM);
    errno = error;
    return result;
}
