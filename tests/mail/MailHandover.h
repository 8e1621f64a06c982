#pragma once
// What a test of the hand-over reads back: the fields of a mailto: URI, the
// arguments a fake program recorded, the outcome of a send, and a fake mail
// program registered in the test's own registry.
#include "MailRegistryFixture.h"

#include "mail/Obj_MapiMail.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using Fields = QList<QPair<QString, QString>>;

// The fields of a mailto: URI, decoded; addresses before the "?" count as "to".
Fields Decode(const QString& uri);

// A file's bytes, or "(unreadable)".
QByteArray Contents(const QString& path);

// The strings of a file written by printf '%s\0'.
QStringList NulSeparated(const QByteArray& bytes);

// The list of recipients of a kind: "to", "cc" or "bcc".
TRecipients& Recipients(TMailClient& client, const QString& kind);

// The outcome of a send: "sent", "cancelled", or the error's message.
QString Outcome(TMailClient& client);

// The longest argument Linux passes to a program: 32 pages, its ending NUL
// included.
qsizetype LongestArgument();

// A mail program that records each start in a numbered folder of its own (its
// arguments and its input) and answers with the exit code it was made with. It
// runs under timeout, so one left waiting fails the test instead of holding it.
class FakeMailProgramTest : public MailRegistryTest {
protected:
    struct Start {
        QStringList arguments;
        QByteArray input;
        // The last argument, where the message goes; empty when there is none.
        QString Uri() const { return arguments.value(arguments.size() - 1); }
    };

    void RegisterFake(const QString& name, int exitCode = 0)
    {
        const QString script = WriteScript(name + ".sh", QString("i=1\n"
                                                                 "while ! mkdir \"%1/$i\" 2>/dev/null; do i=$((i+1)); done\n"
                                                                 "printf '%s\\0' \"$@\" > \"%1/$i/arguments\"\n"
                                                                 "cat > \"%1/$i/input\"\n"
                                                                 "exit %2\n")
                                                             .arg(StartsFolder())
                                                             .arg(exitCode));
        ASSERT_TRUE(QDir().mkpath(StartsFolder()));
        RegisterCommand(name, "timeout 20 \"" + script + "\"");
    }

    QList<Start> Starts() const
    {
        QList<Start> starts;
        for (int i = 1; QFileInfo::exists(StartFolder(i)); ++i)
            starts.append({NulSeparated(Contents(StartFolder(i) + "/arguments")), Contents(StartFolder(i) + "/input")});
        return starts;
    }

    QString StartsFolder() const { return dir_.filePath("starts"); }
    QString StartFolder(int i) const { return StartsFolder() + "/" + QString::number(i); }
};
