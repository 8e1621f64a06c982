#pragma once
// Qt writes a few notices to the error output that say nothing about the run:
// the offscreen platform cannot pass size hints on, and a session whose runtime
// directory is unset or unfit (such as one that others may read) gets one under
// /tmp. A run without a display would print them before its own lines, where a
// scheduler or a script reads only the program's reason. These are dropped;
// every other Qt message goes on as before.
#include <QString>

namespace PlatformNotices {

// Whether a Qt message is one of the notices that are dropped.
bool IsHarmless(const QString& message);

// Puts the filter in front of the message handler in place; call it before the
// application object is made, since some notices come from its start.
void Hide();

} // namespace PlatformNotices
