// A shared library that only leaves a mark when something loads it: it writes
// the file named by TOLVANE_LOAD_MARK. Tests name it where a connection string
// could make the ODBC driver manager load a driver library, and then check
// that no mark was left.
#include <cstdio>
#include <cstdlib>

namespace {

struct MarkOnLoad {
    MarkOnLoad()
    {
        const char* path = std::getenv("TOLVANE_LOAD_MARK");
        if (!path)
            return;
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fputs("loaded\n", file);
            std::fclose(file);
        }
    }
} markOnLoad;

} // namespace
