#pragma once
// An X display that takes a program's connection and never answers, as a
// stalled X forwarding does: the program waits on it while it starts.
#include <QString>

class SilentDisplay {
public:
    // Listens on the loopback address, on the port of a free display number.
    SilentDisplay();
    ~SilentDisplay();
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    bool Listening() const { return fd_ >= 0; }
    // The value of DISPLAY that names it.
    QString Name() const;
    // Waits until a program has connected; false when none has within the limit.
    bool Connected(int limitMs) const;

private:
    int fd_ = -1;
    int number_ = 0;
};
