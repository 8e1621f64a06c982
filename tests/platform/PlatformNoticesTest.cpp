// Qt's notices that say nothing about a run are kept off the error output; any
// other message still goes through.
#include "platform/PlatformNotices.h"

#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// Collects every message that reaches Record after Hide(); these are the messages the filter let
// through.
QStringList passed;

void Record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    passed << message;
}

TEST(PlatformNoticesTest, DropsTheHarmlessNoticesOnly)
{
    // Record is installed before Hide(), so whatever Hide lets through ends up in passed.
    qInstallMessageHandler(Record);
    PlatformNotices::Hide();
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qWarning("QStandardPaths: wrong permissions on runtime directory /tmp/r, 0755 instead of 0700");
    qWarning("QStandardPaths: runtime directory '/tmp/r' is not owned by UID 0, but a directory owned by 1000");
    qWarning("QStandardPaths: runtime directory '/tmp/r' is not a directory, but a regular file");
    qWarning("QStandardPaths: error creating runtime directory '/x/r' (No such file or directory)");
    // Expected to pass: the font notice is not one of the hidden kinds.
    qWarning("QFont::setPointSize: Point size <= 0 (0), must be greater than 0");
    // Mentions runtime-directory permissions but lacks the QStandardPaths prefix, and is expected
    // to pass, so the hiding does not match on that wording alone.
    qWarning("Cannot open /tmp/r: wrong permissions on runtime directory /tmp/r");
    // Restores Qt's default handler before asserting, so later output is not recorded.
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(passed, QStringList({u"QFont::setPointSize: Point size <= 0 (0), must be greater than 0"_qs,
                                   u"Cannot open /tmp/r: wrong permissions on runtime directory /tmp/r"_qs}));
}

} // namespace
