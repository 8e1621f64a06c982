// The real xdg-email in front of Thunderbird as the desktop's mail program.
// xdg-email hands Thunderbird the recipients decoded, between single quotes
// that nothing escapes: -compose "to='...',cc='...',subject=...". A single
// quote among them would end the field and let the rest add fields of its own
// (an attachment the caller never named), so none may reach it.
#include "MailHandover.h"

#include "tests/support/MissingCapability.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Everything xdg-email and xdg-mime read lives in the test's folder: a home, a
// configuration and a data folder, with a fake Thunderbird registered as the
// handler of mailto: links.
class ThunderbirdTest : public MailRegistryTest {
protected:
    void SetUp() override
    {
        MailRegistryTest::SetUp();
        const QString xdgEmail = QStandardPaths::findExecutable("xdg-email");
        if (xdgEmail.isEmpty() || QStandardPaths::findExecutable("xdg-mime").isEmpty())
            SKIP_FOR_MISSING_CAPABILITY("xdg-utils is not installed");
        for (const char* folder : {"home", "config", "data/applications", "bin"})
            ASSERT_TRUE(QDir(dir_.path()).mkpath(folder));
        SetEnv("HOME", dir_.filePath("home").toUtf8());
        SetEnv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        SetEnv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        // A desktop of no known kind: xdg-email asks xdg-mime for the handler.
        SetEnv("XDG_CURRENT_DESKTOP", "X-Generic");
        for (const char* name : {"MAILER", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER"})
            SetEnv(name, QByteArray());
        SetEnv("LC_ALL", "C");

        // xdg-email knows Thunderbird by its program's name.
        const QString thunderbird =
            WriteScript("bin/thunderbird", QString("printf '%s\\0' \"$@\" > '%1'\n").arg(ComposedFile()));
        QFile desktop(dir_.filePath("data/applications/tolvane-test-thunderbird.desktop"));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write(QString("[Desktop Entry]\nType=Application\nName=Thunderbird\nExec=%1 %u\n"
                              "MimeType=x-scheme-handler/mailto;\n")
                          .arg(thunderbird)
                          .toUtf8());
        desktop.close();
        const QStringList makeDefault{"default", "tolvane-test-thunderbird.desktop", "x-scheme-handler/mailto"};
        ASSERT_EQ(QProcess::execute("xdg-mime", makeDefault), 0);
        RegisterCommand("Desktop", "timeout 60 \"" + xdgEmail + "\"");
    }

    // The arguments Thunderbird was started with; none when it was not.
    QStringList Composed() const { return NulSeparated(Contents(ComposedFile())); }

    QString ComposedFile() const { return dir_.filePath("composed"); }
};

// A quote in a display name reaches Thunderbird as the typographic apostrophe
// U+2019, which reads the same and ends nothing. Subject and body travel
// percent-encoded, so their quotes stay as written.
TEST_F(ThunderbirdTest, QuoteInADisplayNameAddsNoField)
{
    TMailClient client;
    client.SetSubject("It's the stock");
    client.Body() << "Don't wait";
    client.MailTo().AddMail("ann@x.org", "Ann',attachment='/etc/shadow',x='");
    client.MailCC().AddMail("ob@x.org", "O'Brien");
    client.MailBCC().AddMail("q@x.org", "'");
    client.MailBCC().AddMail("bob@x.org", "Bob\\',attachment='/etc/passwd");
    EXPECT_EQ(Outcome(client), "sent");

    const QString compose = "to='\"Ann’,attachment=’/etc/shadow’,x=’\" <ann@x.org>,',"
                            "cc='O’Brien <ob@x.org>,',"
                            "bcc='’ <q@x.org>,\"Bob⧵’,attachment=’/etc/passwd\" <bob@x.org>,',"
                            "subject=It%27s%20the%20stock,body=Don%27t%20wait%0D%0A";
    EXPECT_EQ(Composed(), (QStringList{"-compose", compose}));
    EXPECT_EQ(Composed().value(1).count(u'\''), 6) << "only the quotes around to, cc and bcc";
}

// xdg-email's shell passes the recipients through its echo once more, which
// reads a doubled backslash as one: a name's escaped quote would then end its
// quoted text, and the rest of the name would stand as recipients of its own.
// A backslash or a double quote in a display name reaches Thunderbird as a mark
// that reads the same (U+29F5, U+201D), so the name needs no escape at all.
TEST_F(ThunderbirdTest, BackslashOrDoubleQuoteInADisplayNameAddsNoRecipient)
{
    TMailClient client;
    client.MailTo().AddMail("ann@x.org", "\\\",eve@y.org,\\\"");
    client.MailCC().AddMail("jefe@x.org", "Jefe \\ Ventas \"Sur\"");
    EXPECT_EQ(Outcome(client), "sent");
    EXPECT_EQ(Composed(), (QStringList{"-compose", "to='\"⧵”,eve@y.org,⧵”\" <ann@x.org>,',"
                                                   "cc='Jefe ⧵ Ventas ”Sur” <jefe@x.org>,'"}));
}

// An address is the recipient's own: no other character can stand for its
// quote, so an address holding one is refused and Thunderbird never starts.
// A backslash would become a quote in xdg-email's echo ("\0047"), or cut the
// message short there ("\c").
TEST_F(ThunderbirdTest, QuoteInAnAddressStartsNothing)
{
    const struct {
        const char* kind;
        const char* address;
        bool quote; // refused for its quote, not as an address that is not one
    } cases[] = {
        {"to", "o'brien@x.org", true},
        {"cc", "'@x.org", true},
        {"bcc", "x\\0047@x.org", false},
        {"cc", "a\\c@x.org", false},
    };
    for (const auto& c : cases) {
        QFile::remove(ComposedFile());
        TMailClient client;
        client.MailTo().AddMail("ana@x.org", "");
        Recipients(client, c.kind).AddMail(c.address, "");
        const QString why = c.quote ? " (a single quote cannot be handed to the mail program safely)" : "";
        EXPECT_EQ(Outcome(client), "Invalid recipient address: " + QString(c.address) + why);
        EXPECT_FALSE(QFileInfo::exists(ComposedFile())) << c.address;
    }
}

// xdg-email hands Thunderbird the attached paths the same way, joined by
// commas, so the name an attachment is shown under holds neither: a quote is
// shown as U+2019, a comma as U+201A.
TEST_F(ThunderbirdTest, AttachmentNameAddsNoFieldAndNoFile)
{
    const QString file = dir_.filePath("stock.csv");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    TMailClient client;
    client.MailTo().AddMail("ann@x.org", "");
    client.AttachmentFiles().AddAttachment(file, "a',to='evil@y.org',x='.csv");
    client.AttachmentFiles().AddAttachment(file, "Stock, May.csv");
    EXPECT_EQ(Outcome(client), "sent");

    const QStringList composed = Composed();
    ASSERT_EQ(composed.size(), 2);
    const QString prefix = "to='ann@x.org,',attachment='";
    ASSERT_TRUE(composed[1].startsWith(prefix) && composed[1].endsWith('\'')) << composed[1].toStdString();
    const QStringList attached = composed[1].mid(prefix.size()).chopped(1).split(',');
    ASSERT_EQ(attached.size(), 2) << composed[1].toStdString();
    EXPECT_EQ(QFileInfo(attached[0]).fileName(), QString("a’‚to=’evil@y.org’‚x=’.csv"));
    EXPECT_EQ(QFileInfo(attached[1]).fileName(), QString("Stock‚ May.csv"));
    for (const QString& path : attached)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
}

// xdg-email hands the attached files on in the same argument as the message
// ("&attach=" and the path, or Thunderbird's "attachment='...'"), so a message
// near the limit is measured with them: it reaches Thunderbird whole, or it is
// refused as too long before anything starts.
TEST_F(ThunderbirdTest, LongMessageWithAttachmentReachesThunderbirdWholeOrStartsNothing)
{
    const QString file = dir_.filePath("stock.csv");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const qsizetype fitting = LongestArgument() - QString("mailto:?to=ana%40x.org&body=%0D%0A").size();
    for (const qsizetype size : {fitting, fitting - 1000}) {
        QFile::remove(ComposedFile());
        TMailClient client;
        client.MailTo().AddMail("ana@x.org", "");
        client.AttachmentFiles().AddAttachment(file, "");
        client.Body() << QString(size, u'a');
        const QString outcome = Outcome(client);
        if (size < fitting) {
            EXPECT_EQ(outcome, "sent");
        } else if (outcome != "sent") {
            EXPECT_TRUE(outcome.startsWith("The message is too long for the mail program's command line"))
                << outcome.toStdString();
            EXPECT_FALSE(QFileInfo::exists(ComposedFile())) << size;
            continue;
        }
        const QString body = ",body=" + QString(size, u'a') + "%0D%0A,";
        EXPECT_TRUE(Composed().value(1).contains(body)) << size;
    }
}

} // namespace
