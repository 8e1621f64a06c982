// Sends that cannot be made: a registered command that names no program, a
// program that cannot be started or ends with an error, and a message too long
// for one argument. Each raises its error and leaves nothing behind.
#include "MailHandover.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

#include <functional>

namespace {

// The folders of attachments that sends left in the runtime folder.
QStringList AttachmentFolders(const QString& runtimeFolder)
{
    return QDir(runtimeFolder).entryList({"tolvane-mail-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

class FailedSendTest : public FakeMailProgramTest {
protected:
    // A message to Ana with one attachment.
    void Fill(TMailClient& client)
    {
        const QString attachment = dir_.filePath("stock.csv");
        QFile(attachment).open(QIODevice::WriteOnly);
        client.MailTo().AddMail("ana@x.org", "");
        client.AttachmentFiles().AddAttachment(attachment, "");
    }

    // What xdg-email adds to the URI for that attachment, in the same argument:
    // "&attach=" and its path in the runtime folder, percent-encoded but for
    // letters, digits and "-.@/\".
    qsizetype AttachField() const
    {
        const QString path = QFileInfo(RuntimeFolder()).canonicalFilePath() + "/tolvane-mail-XXXXXX/1/stock.csv";
        return QString("&attach=").size() + QUrl::toPercentEncoding(path.toUtf8(), "@/\\", "_~").size();
    }
};

// Quotes around nothing, or around blanks between arguments, leave no program
// to start.
TEST_F(FailedSendTest, CommandOfQuotesOrBlanksOnlyNamesNoProgram)
{
    for (const char* command : {"", "   ", "\"\"", "\"\" \"\"", " \"\"\t\"\" "}) {
        RegisterCommand("Mutt", command);
        TMailClient client;
        Fill(client);
        EXPECT_EQ(Outcome(client), "The mail program \"Mutt\" has no command registered") << command;
    }
    EXPECT_TRUE(AttachmentFolders(RuntimeFolder()).isEmpty());
}

// A program that did not take the message leaves no copy of its attachments;
// one that took it keeps them to read later.
TEST_F(FailedSendTest, AttachmentFolderStaysOnlyForAProgramThatTookTheMessage)
{
    const struct {
        const char* what;
        std::function<void()> registerProgram;
        const char* outcome; // the start of it
        bool folderStays;
    } cases[] = {
        {"a program that does not exist",
         [this] { RegisterCommand("Mutt", dir_.filePath("no-such-program")); },
         "The mail program \"Mutt\" could not be started: ", false},
        {"a program that may not be run",
         [this] {
             const QString path = WriteScript("not-executable.sh", "exit 0\n");
             QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             RegisterCommand("Mutt", path);
         },
         "The mail program \"Mutt\" could not be started: ", false},
        {"exit code 1", [this] { RegisterFake("Mutt", 1); },
         "The mail program \"Mutt\" refused its arguments (exit code 1)", false},
        {"exit code 4", [this] { RegisterFake("Mutt", 4); },
         "The mail program \"Mutt\" could not open the message for composing (exit code 4)", false},
        {"exit code 9", [this] { RegisterFake("Mutt", 9); },
         "The mail program \"Mutt\" failed (exit code 9)", false},
        {"killed by a signal",
         [this] { RegisterCommand("Mutt", WriteScript("killed.sh", "kill -KILL $$\n")); },
         "The mail program \"Mutt\" ended abnormally", false},
        {"exit code 0", [this] { RegisterFake("Mutt", 0); }, "sent", true},
    };
    for (const auto& c : cases) {
        c.registerProgram();
        TMailClient client;
        Fill(client);
        const QString outcome = Outcome(client);
        EXPECT_TRUE(outcome.startsWith(c.outcome)) << c.what << ": " << outcome.toStdString();
        const QStringList folders = AttachmentFolders(RuntimeFolder());
        EXPECT_EQ(folders.size(), c.folderStays ? 1 : 0) << c.what;
        for (const QString& folder : folders)
            QDir(RuntimeFolder() + "/" + folder).removeRecursively();
    }
}

// The limit the hand-over keeps to is the kernel's own: an argument one byte
// longer cannot be passed to any program.
TEST(ArgumentLimitTest, KernelRefusesOneByteMore)
{
    for (const qsizetype size : {LongestArgument(), LongestArgument() + 1}) {
        QProcess process;
        process.start("/bin/true", {QString(size, u'a')});
        EXPECT_EQ(process.waitForStarted(-1), size == LongestArgument()) << size;
        process.waitForFinished(-1);
    }
}

// The whole message travels as one mailto: argument, to which xdg-email adds
// the attached paths. An accented letter takes six bytes there (%C3%A9), so
// 25,000 of them are too many; a message that fills the longest argument with
// its attachment goes through whole.
TEST_F(FailedSendTest, MessageLongerThanOneArgumentStartsNothing)
{
    RegisterFake("Mutt");
    const QString uriStart = "mailto:?to=ana%40x.org&body=";
    const QString lineEnd = "%0D%0A";
    const qsizetype fitting = LongestArgument() - uriStart.size() - lineEnd.size() - AttachField();
    const auto tooLong = [](qsizetype bytes) {
        return QString("The message is too long for the mail program's command line: as a mailto: URI it takes %1 "
                       "bytes, and one argument holds at most %2")
            .arg(bytes)
            .arg(LongestArgument());
    };
    const struct {
        const char* what;
        QString body;
        QString outcome;
    } cases[] = {
        {"25,000 accented letters", QString(25000, u'é'),
         tooLong(uriStart.size() + 25000 * 6 + lineEnd.size() + AttachField())},
        {"one byte too many", QString(fitting + 1, u'a'), tooLong(LongestArgument() + 1)},
        {"the longest that fits", QString(fitting, u'a'), "sent"},
    };
    for (const auto& c : cases) {
        TMailClient client;
        Fill(client);
        client.Body() << c.body;
        EXPECT_EQ(Outcome(client), c.outcome) << c.what;
        EXPECT_EQ(AttachmentFolders(RuntimeFolder()).size(), c.outcome == "sent" ? 1 : 0) << c.what;
    }
    const QList<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 1) << "only the message that fits starts the program";
    const QString uri = starts[0].Uri();
    EXPECT_EQ(uri.size() + AttachField(), LongestArgument());
    EXPECT_EQ(Decode(uri), (Fields{{"to", "ana@x.org"}, {"body", QString(fitting, u'a') + "\r\n"}}));
}

} // namespace
