// What a registered mail program receives: a fake one that records its
// arguments and its input and answers with a chosen exit code, and the real
// xdg-email in front of a fake composer that records the mailto: URI it gets.
#include "MailHandover.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>

namespace {

// Takes the attached files out of a message's fields.
QStringList TakeAttached(Fields& fields)
{
    QStringList attached;
    // The loop walks backwards so that takeAt never shifts an index it has not visited yet.
    // prepend then restores the order in which the attachments appeared.
    for (qsizetype i = fields.size() - 1; i >= 0; --i)
        if (fields.at(i).first == "attach")
            attached.prepend(fields.takeAt(i).second);
    return attached;
}

// Addresses a mail program would read as several recipients, or as another
// one, with the list each is added to.
const struct {
    // Each address is added after a valid "to" address, so a refusal can come only from this
    // address, and kind tells Recipients which list gets it.
    const char* kind;
    const char* address;
} kNotOneAddress[] = {
    {"to", "a@x.org, evil@y.org"},
    {"to", "a@x.org,evil@y.org"},
    {"cc", "a@x.org;evil@y.org"},
    {"bcc", "Evil <evil@y.org>"},
    {"to", "<evil@y.org>"},
    {"to", "a@x.org>"},
    {"cc", "\"evil@y.org\"@x.org"},
    {"to", "ana maria@x.org"},
    {"bcc", "a@x.org\tevil@y.org"},
    {"to", "a@x.org\r\nBcc: evil@y.org"},
    {"cc", "x\\0047@x.org"},
    {"bcc", "a\\c@x.org"},
};

// Ordinary addresses, as given and as they reach the mail program.
const struct {
    const char* kind;
    const char* address;
    // This is what Decode should read back. The second entry shows that surrounding blanks and
    // tabs are trimmed before the hand-over.
    const char* handed;
} kOrdinaryAddresses[] = {
    {"to", "ana.maria+stock@x-y.example.org", "ana.maria+stock@x-y.example.org"},
    {"to", "  luis_gil@x.org\t", "luis_gil@x.org"},
    {"cc", "o.brien-2&co=x?y@x.org", "o.brien-2&co=x?y@x.org"},
    {"bcc", "josé.núñez@ejemplo.es", "josé.núñez@ejemplo.es"},
};

// A client holding every ordinary address, and what its message's fields are.
Fields AddOrdinaryAddresses(TMailClient& client)
{
    Fields fields;
    // Decode lists the addresses before '?' first and the query fields after them. The comparison
    // with these fields therefore holds only while every "to" entry comes before the cc and bcc
    // entries in kOrdinaryAddresses.
    for (const auto& c : kOrdinaryAddresses) {
        Recipients(client, c.kind).AddMail(c.address, "");
        fields.append({QString(c.kind), QString(c.handed)});
    }
    return fields;
}

// Every value shaped like an option is given as an address, subject, body or attachment name. The
// fake must still see only its own options, then the attachment's path, then a single mailto: URI.
TEST_F(FakeMailProgramTest, OnlyOptionsOfItsOwnComeBeforeTheMessage)
{
    RegisterFake("Mutt");
    // The file name starts with '-', so it too could be read as an option if it were placed before
    // the message.
    const QString file = dir_.filePath("-r.csv");
    QFile(file).open(QIODevice::WriteOnly);
    TMailClient client;
    client.SetSubject("--body");
    // Body lines are joined with CRLF and each one ends with CRLF. "-n" and the line "--attach
    // /etc/hostname" therefore end up inside the single body field.
    client.Body() << "-n" << "--attach /etc/hostname";
    for (const char* to : {"-ana@x.org", "--attach", "/etc/hostname", "--subject", "x@y.org"})
        client.MailTo().AddMail(to, "");
    client.MailCC().AddMail("--bcc", "");
    client.AttachmentFiles().AddAttachment(file, "--help");
    EXPECT_EQ(Outcome(client), "sent");

    const QList<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 1);
    const QStringList& arguments = starts[0].arguments;
    // Exactly four arguments: --utf8, --attach, the copied attachment, and the URI.
    ASSERT_EQ(arguments.size(), 4) << arguments.join(" | ").toStdString();
    EXPECT_EQ(arguments[0], "--utf8");
    EXPECT_EQ(arguments[1], "--attach");
    // The attachment reaches the program as a copy in the runtime folder, named by its display
    // name "--help", not by the caller's "-r.csv".
    EXPECT_TRUE(arguments[2].startsWith(RuntimeFolder() + "/")) << arguments[2].toStdString();
    EXPECT_EQ(QFileInfo(arguments[2]).fileName(), "--help");
    EXPECT_EQ(Decode(arguments[3]), (Fields{{"to", "-ana@x.org"},
                                            {"to", "--attach"},
                                            {"to", "/etc/hostname"},
                                            {"to", "--subject"},
                                            {"to", "x@y.org"},
                                            {"cc", "--bcc"},
                                            {"subject", "--body"},
                                            {"body", "-n\r\n--attach /etc/hostname\r\n"}}));
    // The fake's cat records the program's input. An empty recording shows that the caller's input
    // was not passed on.
    EXPECT_EQ(starts[0].input, QByteArray()) << "the program reads an empty input, not the caller's";
}

TEST_F(FakeMailProgramTest, SameMessageTwiceWithoutClear)
{
    RegisterFake("Thunderbird");
    const QString attachment = dir_.filePath("stock.csv");
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("uno;dos\r\n");
    file.close();

    TMailClient client;
    client.SetSubject("Stock de Łódź");
    client.Body() << "Adjunto el reporte." << "Año 2026";
    client.MailTo().AddMail("ana@example.com", "Ana Pérez");
    client.MailTo().AddMail("luis@example.com", "");
    client.MailCC().AddMail("jefe@example.com", "Jefe");
    client.MailBCC().AddMail("archivo@example.com", "");
    client.AttachmentFiles().AddAttachment(attachment, "Reporte");
    EXPECT_EQ(Outcome(client), "sent");
    // The second send reuses the same client unchanged. The fake's mkdir loop takes folder 1 for
    // the first start and folder 2 for the second, and the test expects both messages to be
    // identical.
    EXPECT_EQ(Outcome(client), "sent");

    const QList<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 2);
    for (const Start& start : starts) {
        ASSERT_EQ(start.arguments.size(), 4);
        EXPECT_EQ(QFileInfo(start.arguments[2]).fileName(), "Reporte");
        // Each start gets a copy that holds the original bytes, so the first send's copy is not
        // consumed by the second.
        EXPECT_EQ(Contents(start.arguments[2]), "uno;dos\r\n");
        // A display name becomes "Name <address>", and an empty name leaves the bare address.
        EXPECT_EQ(Decode(start.arguments[3]), (Fields{{"to", "Ana Pérez <ana@example.com>"},
                                                      {"to", "luis@example.com"},
                                                      {"cc", "Jefe <jefe@example.com>"},
                                                      {"bcc", "archivo@example.com"},
                                                      {"subject", "Stock de Lódz"},
                                                      {"body", "Adjunto el reporte.\r\nAño 2026\r\n"}}));
    }
}

TEST_F(FakeMailProgramTest, AddressThatIsNotOneAddressStartsNothing)
{
    RegisterFake("Mutt");
    const QString attachment = dir_.filePath("stock.csv");
    QFile(attachment).open(QIODevice::WriteOnly);
    for (const auto& c : kNotOneAddress) {
        TMailClient client;
        client.MailTo().AddMail("ana@x.org", "");
        // The client is new on each pass, so only this case's address can cause the refusal.
        Recipients(client, c.kind).AddMail(c.address, "");
        // An attachment is added so that the check at the end can show that the refusal came
        // before any copy was placed.
        client.AttachmentFiles().AddAttachment(attachment, "");
        EXPECT_EQ(Outcome(client), QString("Invalid recipient address: ") + c.address);
    }
    EXPECT_TRUE(Starts().isEmpty());
    // Every case has been refused by now, and none may have left a folder or file in the runtime
    // folder.
    EXPECT_TRUE(QDir(RuntimeFolder()).isEmpty()) << "nothing is placed for a message that is not sent";
}

TEST_F(FakeMailProgramTest, OrdinaryAddressesGo)
{
    RegisterFake("Mutt");
    TMailClient client;
    const Fields fields = AddOrdinaryAddresses(client);
    EXPECT_EQ(Outcome(client), "sent");
    const QList<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 1);
    // Uri() takes the last argument, which holds the message whatever options come before it.
    EXPECT_EQ(Decode(starts[0].Uri()), fields);
}

// Folders of earlier sends go once they are a day old; only folders of the
// user's own with exactly the name a send gives them.
TEST_F(FakeMailProgramTest, OldAttachmentFoldersGoAtTheNextSend)
{
    const struct {
        // The names test the pattern that is removed: exactly "tolvane-mail-" and six letters or
        // digits. Five or seven characters, a dash, a capital letter or an extra prefix keep a
        // folder. At 23 hours a folder stays, and from 25 hours it goes.
        const char* name; // in the runtime folder
        int hoursOld;
        bool removed;
        const char* kind = "folder"; // "folder", "file", "link" (to an old folder elsewhere), "other's" folder
    } cases[] = {
        {"tolvane-mail-Ab3dE9", 25, true},
        {"tolvane-mail-abcdef", 24 * 30, true},
        {"tolvane-mail-Recent", 23, false},
        {"tolvane-mail-abcde", 48, false},
        {"tolvane-mail-abcdefg", 48, false},
        {"tolvane-mail-ab-def", 48, false},
        {"Tolvane-mail-abcdef", 48, false},
        {"xtolvane-mail-abcdef", 48, false},
        {"tolvane-mail-FileAb", 48, false, "file"},
        {"tolvane-mail-LinkAb", 48, false, "link"},
        {"tolvane-mail-UserAb", 48, false, "other's"},
    };
    // setBack sets both access and modification times to hours ago, for example now − 90000 s for
    // 25 hours. AT_SYMLINK_NOFOLLOW dates a link itself rather than the folder it points to.
    const auto setBack = [](const QString& path, int hours) {
        const timespec when{::time(nullptr) - hours * 3600, 0};
        const timespec times[] = {when, when};
        return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    // fill nests a folder holding a file, so an old folder can only be removed with everything
    // inside it.
    const auto fill = [](const QString& folder) {
        return QDir().mkpath(folder + "/1") && QFile(folder + "/1/stock.csv").open(QIODevice::WriteOnly);
    };
    // Only root can give a folder to another user.
    const auto skipped = [](const auto& c) { return QString(c.kind) == "other's" && ::geteuid() != 0; };
    for (const auto& c : cases) {
        if (skipped(c))
            continue;
        const QString path = QDir(RuntimeFolder()).filePath(c.name);
        const QString kind = c.kind;
        if (kind == "file") {
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
        } else if (kind == "link") {
            const QString target = dir_.filePath(QString("target of ") + c.name);
            // The link's target is filled and old too, so it survives only if the send never
            // follows links.
            ASSERT_TRUE(fill(target) && setBack(target, c.hoursOld));
            ASSERT_TRUE(QFile::link(target, path));
        } else {
            ASSERT_TRUE(fill(path));
            if (kind == "other's") {
                // This changes the folder's owner. The skipped lambda runs this case only as root,
                // because only root may do it.
                ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            }
        }
        // Times are set back only after fill, because creating the inner folder updates the outer
        // folder's modification time.
        ASSERT_TRUE(setBack(path, c.hoursOld)) << c.name;
    }

    RegisterFake("Mutt");
    const QString attachment = dir_.filePath("stock.csv");
    QFile(attachment).open(QIODevice::WriteOnly);
    TMailClient client;
    client.MailTo().AddMail("ana@x.org", "");
    client.AttachmentFiles().AddAttachment(attachment, "");
    // This one send is what removes the old folders. No further call is needed.
    EXPECT_EQ(Outcome(client), "sent");

    for (const auto& c : cases) {
        if (skipped(c))
            continue;
        const QString path = QDir(RuntimeFolder()).filePath(c.name);
        // For the link case, exists follows the link to its still-present target, so a kept link
        // reads as existing.
        EXPECT_EQ(QFileInfo(path).exists(), !c.removed) << c.name;
        if (QString(c.kind) == "link") {
            EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QString("target of ") + c.name + "/1/stock.csv")))
                << "what a link points to stays";
        }
    }
    const QList<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 1);
    // The new folder holding this send's attachment is fresh, so the age rule must leave it in
    // place.
    EXPECT_TRUE(QFileInfo::exists(starts[0].arguments.value(2))) << "this send's folder stays";
}

// xdg-email's exit codes: none of them is a cancel, and neither is the same
// code from another program registered in its place.
TEST_F(FakeMailProgramTest, EveryExitButZeroIsAFailureNamingIt)
{
    const struct {
        // Codes 1 to 5 each get their own message, and any other non-zero code gets the generic
        // "failed". All of them name the program and the code.
        int exitCode;
        const char* outcome;
    } cases[] = {
        {0, "sent"},
        {1, "The mail program \"Mutt\" refused its arguments (exit code 1)"},
        {2, "The mail program \"Mutt\" did not find an attached file (exit code 2)"},
        {3, "The mail program \"Mutt\" found no program to compose the message with (exit code 3)"},
        {4, "The mail program \"Mutt\" could not open the message for composing (exit code 4)"},
        {5, "The mail program \"Mutt\" may not read an attached file (exit code 5)"},
        {9, "The mail program \"Mutt\" failed (exit code 9)"},
    };
    for (const auto& c : cases) {
        // Each case points the registry at a new folder, so no entry from an earlier case can be
        // read. TearDown later restores the variable that SetEnv saved.
        QTemporaryDir registry;
        SetEnv("TOLVANE_REGISTRY_DIR", registry.path().toUtf8());
        RegisterFake("Mutt", c.exitCode);
        TMailClient client;
        client.MailTo().AddMail("ana@example.com", "");
        EXPECT_EQ(Outcome(client), c.outcome);
    }
}

TEST_F(FakeMailProgramTest, MissingAttachmentStartsNothing)
{
    RegisterFake("Mutt");
    TMailClient client;
    client.MailTo().AddMail("ana@example.com", "");
    client.AttachmentFiles().AddAttachment(dir_.filePath("missing.pdf"), "");
    // Only the prefix is checked. The refusal must come before the program starts and before
    // anything is copied for it.
    EXPECT_TRUE(Outcome(client).startsWith("Attachment not found"));
    EXPECT_TRUE(Starts().isEmpty());
    EXPECT_TRUE(QDir(RuntimeFolder()).isEmpty()) << "nothing is placed for a message that is not sent";
}

// The real xdg-email, registered as the desktop's mail program, hands the
// message to a composer of ours (named by MAILER), in the C locale.
class XdgEmailTest : public MailRegistryTest {
protected:
    void SetUp() override
    {
        MailRegistryTest::SetUp();
        // findExecutable searches PATH. Without xdg-email the fixture fails rather than skips.
        const QString xdgEmail = QStandardPaths::findExecutable("xdg-email");
        ASSERT_FALSE(xdgEmail.isEmpty()) << "xdg-utils is not installed";
        RegisterCommand("Desktop", "timeout 60 \"" + xdgEmail + "\"");
        // Composer exit code 0 is the default, so tests that never call UseComposer expect "sent".
        UseComposer(0);
        SetEnv("LC_ALL", "C");
        SetEnv("LANG", "C");
    }

    // The composer records its arguments and answers with exitCode.
    void UseComposer(int exitCode)
    {
        // The script name carries the exit code, so UseComposer(1) writes a new script rather than
        // rewriting the one that MAILER already names.
        const QString composer = WriteScript(QString("composer-%1.sh").arg(exitCode),
                                             QString("printf '%s\\0' \"$@\" > '%1'\nexit %2\n")
                                                 .arg(ComposedFile())
                                                 .arg(exitCode));
        SetEnv("MAILER", composer.toUtf8());
    }

    // The fields of the one mailto: URI the composer got.
    Fields Composed() const
    {
        // A composer that ran more than once, or got more than one argument, fails the test
        // instead of comparing only the first argument.
        const QStringList arguments = NulSeparated(Contents(ComposedFile()));
        if (arguments.size() != 1) {
            ADD_FAILURE() << "the composer got: " << arguments.join(" | ").toStdString();
            return {};
        }
        return Decode(arguments[0]);
    }

    QString ComposedFile() const { return dir_.filePath("composed"); }
};

TEST_F(XdgEmailTest, ComposerGetsEveryPartWhole)
{
    const struct {
        const char* what;
        std::function<void(TMailClient&)> fill;
        Fields composed;
    } cases[] = {
        {"recipients that look like options",
         [](TMailClient& client) {
             client.SetSubject("Stock");
             for (const char* to : {"-ana@x.org", "--attach", "/etc/hostname", "--subject", "x@y.org"})
                 client.MailTo().AddMail(to, "");
             client.MailCC().AddMail("--cc", "");
         },
         {{"to", "-ana@x.org"},
          {"to", "--attach"},
          {"to", "/etc/hostname"},
          {"to", "--subject"},
          {"to", "x@y.org"},
          {"cc", "--cc"},
          {"subject", "Stock"}}},
        {"display names that need quoting",
         [](TMailClient& client) {
             client.SetSubject("Stock");
             // A comma or semicolon makes the name quoted. Double quotes become ”, a backslash
             // becomes ⧵, an apostrophe becomes ’, and the CRLF in "Ana\r\nMaría" becomes two
             // spaces.
             client.MailTo().AddMail("ana@x.org", "Pérez, Ana");
             client.MailTo().AddMail("bob@x.org", "Bob \"B\"");
             client.MailTo().AddMail("luis@x.org", "Luis Gil");
             client.MailCC().AddMail("jefe@x.org", "Jefe; Área \\ Ventas");
             client.MailBCC().AddMail("ob@x.org", "O'Brien");
             client.MailBCC().AddMail("maria@x.org", "Ana\r\nMaría");
         },
         {{"to", "\"Pérez, Ana\" <ana@x.org>"},
          {"to", "Bob ”B” <bob@x.org>"},
          {"to", "Luis Gil <luis@x.org>"},
          {"cc", "\"Jefe; Área ⧵ Ventas\" <jefe@x.org>"},
          {"bcc", "O’Brien <ob@x.org>"},
          {"bcc", "Ana  María <maria@x.org>"},
          {"subject", "Stock"}}},
        {"an empty subject and body",
         [](TMailClient& client) {
             // An empty subject and an empty body add no field at all, so only "to" remains.
             client.SetSubject("");
             client.MailTo().AddMail("ana@x.org", "");
         },
         {{"to", "ana@x.org"}}},
        {"line breaks, backslashes and URI characters",
         [](TMailClient& client) {
             client.SetSubject("Señal ñ: 100% #1 & ¿qué?");
             // CR, LF and CRLF inside a line all become CRLF, for example "cuatro\rcinco" becomes
             // "cuatro\r\ncinco\r\n". The final empty line adds one more CRLF.
             client.Body() << "C:\\temp\\new" << "uno\r\ndos" << "tres\nAño" << "cuatro\rcinco" << "a&b?c=d%e#f"
                           << "\\c y después" << "";
         },
         {{"subject", "Señal ñ: 100% #1 & ¿qué?"},
          {"body", "C:\\temp\\new\r\nuno\r\ndos\r\ntres\r\nAño\r\ncuatro\r\ncinco\r\na&b?c=d%e#f\r\n"
                   "\\c y después\r\n\r\n"}}},
    };
    for (const auto& c : cases) {
        // Removing the file first means a composer that did not run shows up as an empty list
        // rather than the previous case's arguments.
        QFile::remove(ComposedFile());
        TMailClient client;
        c.fill(client);
        EXPECT_EQ(Outcome(client), "sent") << c.what;
        EXPECT_EQ(Composed(), c.composed) << c.what;
    }
}

TEST_F(XdgEmailTest, AddressThatIsNotOneAddressReachesNoComposer)
{
    // The composed file is never removed here, so a single start in any case also fails every
    // later case's check.
    for (const auto& c : kNotOneAddress) {
        TMailClient client;
        client.MailTo().AddMail("ana@x.org", "");
        Recipients(client, c.kind).AddMail(c.address, "");
        EXPECT_EQ(Outcome(client), QString("Invalid recipient address: ") + c.address);
        EXPECT_FALSE(QFileInfo::exists(ComposedFile())) << c.address;
    }
}

TEST_F(XdgEmailTest, OrdinaryAddressesReachTheComposer)
{
    TMailClient client;
    const Fields fields = AddOrdinaryAddresses(client);
    EXPECT_EQ(Outcome(client), "sent");
    EXPECT_EQ(Composed(), fields);
}

TEST_F(XdgEmailTest, AttachmentsShownUnderTheirDisplayNames)
{
    const struct {
        // shownAs replaces backslash, tab and slash with '_' and cuts names to 255 bytes of UTF-8,
        // keeping the extension. For example, ñ takes 2 bytes, so 125 × 2 + 4 = 254, whereas 126
        // would make 256. In "h" the long part is the extension, so the cut falls in it and gives
        // "a." and 253 'x'.
        const char* path; // within the test's folder
        QString displayName;
        QString shownAs;
        const char* linkTo = nullptr; // the path is a symbolic link to this file
    } cases[] = {
        {"carpeta con blancos/stock 1.csv", "Reporte de stock.csv", "Reporte de stock.csv"},
        {"otro archivo.txt", "", "otro archivo.txt"},
        {"b.csv", "Cierre\\2026\t05/06.csv", "Cierre_2026_05_06.csv"},
        {"c.csv", "Año.csv", "Año.csv"},
        {"enlace.csv", "", "enlace.csv", "c.csv"},
        // A file name holds 255 bytes of UTF-8.
        {"d.csv", QString(300, u'a') + ".csv", QString(251, u'a') + ".csv"},
        {"e.pdf", QString(200, u'ñ') + ".pdf", QString(125, u'ñ') + ".pdf"},
        {"f.txt", QString(100, u'€') + ".txt", QString(83, u'€') + ".txt"},
        {"g", QString(300, u'x'), QString(255, u'x')},
        {"h", "a." + QString(300, u'x'), "a." + QString(253, u'x')},
    };
    // The first case's path lies in a subfolder whose name contains spaces, and that subfolder
    // must exist before the file is written.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("carpeta con blancos"));
    TMailClient client;
    client.MailTo().AddMail("ana@x.org", "");
    for (const auto& c : cases) {
        const QString path = dir_.filePath(c.path);
        if (c.linkTo) {
            // The relative target "c.csv" resolves inside the link's own folder. The case for
            // c.csv comes earlier, so the file already exists.
            ASSERT_TRUE(QFile::link(c.linkTo, path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Each file holds its own relative path, so any copy can be matched to the file it
            // came from.
            file.write(c.path);
        }
        client.AttachmentFiles().AddAttachment(path, c.displayName);
    }
    EXPECT_EQ(Outcome(client), "sent");

    Fields fields = Composed();
    // TakeAttached leaves only the non-attachment fields, which must be the single "to".
    const QStringList attached = TakeAttached(fields);
    EXPECT_EQ(fields, (Fields{{"to", "ana@x.org"}}));
    ASSERT_EQ(attached.size(), std::size(cases));
    // Attachments are compared by position, which relies on the composer listing them in the order
    // they were added.
    for (qsizetype i = 0; i < attached.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_TRUE(attached[i].startsWith(RuntimeFolder() + "/")) << attached[i].toStdString();
        EXPECT_EQ(QFileInfo(attached[i]).fileName(), c.shownAs);
        // The link case expects c.csv's contents, because the copy is made from the file the link
        // points to.
        const char* contents = c.linkTo ? c.linkTo : c.path;
        EXPECT_EQ(Contents(attached[i]), contents) << "kept for the composer after the send";
        EXPECT_EQ(Contents(dir_.filePath(c.path)), contents) << "the caller's file stays as it was";
    }
}

TEST_F(XdgEmailTest, FailingComposerIsAnError)
{
    // The composer answers 1, and the message expects xdg-email's code 4 under the registered name
    // "Desktop". The code that the composer returned is not reported.
    UseComposer(1);
    TMailClient client;
    client.MailTo().AddMail("ana@x.org", "");
    EXPECT_EQ(Outcome(client), "The mail program \"Desktop\" could not open the message for composing (exit code 4)");
}

} // namespace
