// The mail client's own logic: the choice of mail program, the message it
// builds, the combo box and the Outlook route.
#include "MailRegistryFixture.h"

#include "mail/Obj_MapiMail.h"
#include "platform/OleAutomation.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The client's own key; asked for once the application exists.
QString ProgramKey()
{
    // The key name is derived from the running program's path by ProgramKeyName, so it depends on
    // how the test binary is named.
    return "Software\\Velmora\\" + Obj_MapiMail::ProgramKeyName(QCoreApplication::applicationFilePath());
}

// Mail programs that are small scripts recording the arguments they were
// started with.
class MailClientTest : public MailRegistryTest {
protected:
    // Each call writes a new numbered script so several programs can be registered. All of them
    // append to the one arguments file.
    void RegisterMailProgram(const QString& name)
    {
        // printf with '%s\0' writes every argument followed by a NUL, so arguments that contain
        // spaces or newlines stay apart.
        const QString script = WriteScript(QString("mail-%1.sh").arg(programs_++),
                                           QString("printf '%s\\0' \"$@\" >> '%1'\n").arg(ArgumentsFile()));
        // Quoted so that a script path containing spaces stays a single program in the command.
        RegisterCommand(name, "\"" + script + "\"");
    }

    // Stores the pick that a new client reads at creation, creating the key if it is missing.
    void Remember(const QString& name)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ProgramKey(), true));
        registry.WriteString("MailClient", name);
    }

    // Returns an empty string both for a missing value and for an empty one; *exists tells the two
    // apart.
    QString Remembered(bool* exists = nullptr)
    {
        TRegistry registry;
        // ValueExists is asked only when the key opened.
        bool found = registry.OpenKeyReadOnly(ProgramKey()) && registry.ValueExists("MailClient");
        if (exists)
            *exists = found;
        return found ? registry.ReadString("MailClient") : QString();
    }

    // Lives in the fixture's temporary folder and exists only once some mail program has run.
    QString ArgumentsFile() const { return dir_.filePath("arguments"); }

    // Whether any mail program was started.
    bool AnyStarted() const { return QFile::exists(ArgumentsFile()); }

    // Keeps the script names unique within one test.
    int programs_ = 0;
};

// The key is the base name without its last suffix. QUELTO in any letter case maps to BUNTOX, but
// QUELTO2 and quelto.old do not. An empty path gives an empty key.
TEST(MailProgramKeyTest, BaseNameDecidesTheKey)
{
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/opt/bin/tolvane", "tolvane"},
        {"/opt/bin/Tolvane.exe", "Tolvane"},
        {"/opt/bin/QUELTO.exe", "BUNTOX"},
        {"/opt/bin/quelto", "BUNTOX"},
        {"/opt/bin/QuElTo.bin", "BUNTOX"},
        {"/opt/bin/QUELTO2.exe", "QUELTO2"},
        {"/opt/bin/quelto.old.exe", "quelto.old"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Obj_MapiMail::ProgramKeyName(c.path), QString(c.key)) << c.path;
}

TEST_F(MailClientTest, ChoiceAtCreation)
{
    const struct {
        QStringList programs;
        const char* remembered; // nullptr: no value yet
        int index;
    } cases[] = {
        {{}, nullptr, -1},
        {{}, "Thunderbird", -1},
        {{"Evolution", "Thunderbird"}, nullptr, 0},
        {{"Evolution", "Thunderbird"}, "THUNDERBIRD", 1},
        {{"Evolution", "Thunderbird"}, "Gone", 0},
        {{"Thunderbird", "Évolution"}, "ÉVOLUTION", 1},
        {{"Thunderbird", "Évolution"}, "éVOLUTION", 0},
    };
    // With no programs the index is -1, even if a name is remembered. A missing or unknown name
    // gives 0. The name comparison ignores the case of ASCII letters ("THUNDERBIRD" matches) but
    // not of accented ones ("éVOLUTION" does not match "Évolution").
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // A fresh registry folder for each case, so the programs and picks of one case do not leak
        // into the next.
        qputenv("TOLVANE_REGISTRY_DIR", dir.path().toUtf8());
        for (const QString& program : c.programs)
            RegisterMailProgram(program);
        if (c.remembered)
            Remember(c.remembered);
        TMailClient client;
        EXPECT_EQ(client.MailClients(), c.programs);
        EXPECT_EQ(client.ClientIndex(), c.index) << (c.remembered ? c.remembered : "(none)");
        bool exists = false;
        EXPECT_EQ(Remembered(&exists), QString(c.remembered ? c.remembered : ""));
        // Creating the client only reads the registry; a remembered name that matches nothing is
        // left as it was.
        EXPECT_EQ(exists, c.remembered != nullptr) << "creating the client writes nothing";
    }
}

// The machine hive is replaced first by a directory and then by text that is no hive. In both
// cases creating the client must not throw and must list no program.
TEST_F(MailClientTest, UnreadableMachineHiveListsNoMailProgram)
{
    const QString hive = dir_.filePath("HKEY_LOCAL_MACHINE.reg");
    const char* kinds[] = {"a directory in the hive's place", "text that is no hive"};
    for (const char* kind : kinds) {
        // Removes whatever the previous kind left behind, whether a directory or a file.
        QDir(hive).removeRecursively();
        QFile::remove(hive);
        if (QByteArray(kind).startsWith("a directory")) {
            ASSERT_TRUE(QDir().mkpath(hive));
        } else {
            QFile file(hive);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a registry\n");
        }
        std::unique_ptr<TMailClient> client;
        ASSERT_NO_THROW(client = std::make_unique<TMailClient>()) << kind;
        EXPECT_TRUE(client->MailClients().isEmpty()) << kind;
        EXPECT_EQ(client->ClientIndex(), -1) << kind;
    }
}

TEST_F(MailClientTest, RecipientsAndAttachmentsAsAdded)
{
    TMailClient client;
    client.MailTo().AddMail("", "Nobody");
    client.MailTo().AddMail("  ana@example.com ", "");
    client.MailTo().AddMail("luis@example.com", "  Luis  ");
    client.MailTo().AddMail("   ", "");
    // Three of the four are kept: the first call, which has a name but no address, adds nothing.
    ASSERT_EQ(client.MailTo().Count(), 3);
    EXPECT_EQ(client.MailTo().get_item(0).email, "ana@example.com");
    // With no name given, the name is the trimmed address.
    EXPECT_EQ(client.MailTo().get_item(0).Name, "ana@example.com");
    EXPECT_EQ(client.MailTo().get_item(1).Name, "Luis");
    // An address of blanks only was kept, trimmed to empty, with an empty name.
    EXPECT_EQ(client.MailTo().get_item(2).email, "");
    EXPECT_EQ(client.MailTo().get_item(2).Name, "");

    client.AttachmentFiles().AddAttachment(" /tmp/a b.pdf", "");
    client.AttachmentFiles().AddAttachment("", "");
    client.AttachmentFiles().AddAttachment("/tmp/c.pdf", "Factura");
    ASSERT_EQ(client.AttachmentFiles().Count(), 3);
    // Attachment display names are not trimmed, an empty file name is still added, and an empty
    // display name takes the file name.
    EXPECT_EQ(client.AttachmentFiles().get_item(0).DisplayName, " /tmp/a b.pdf");
    EXPECT_EQ(client.AttachmentFiles().get_item(1).FileName, "");
    EXPECT_EQ(client.AttachmentFiles().get_item(2).DisplayName, "Factura");

    client.SetSubject("Stock");
    client.Body() << "line";
    // Clear empties the recipients, attachments and body but keeps the subject.
    client.Clear();
    EXPECT_EQ(client.Subject(), "Stock");
    EXPECT_TRUE(client.Body().isEmpty());
    EXPECT_EQ(client.MailTo().Count() + client.AttachmentFiles().Count(), 0);
}

// Trimming removes characters with codes up to and including the space (0x20) from both ends.
// Control characters go, no-break and em spaces stay, and nothing inside the text, 0x7f included,
// is touched.
TEST_F(MailClientTest, OnlyCharactersUpToTheSpaceAreTrimmed)
{
    const QString nbsp(QChar(0x00A0));
    const QString emSpace(QChar(0x2003));
    const struct {
        QString email;
        QString name;
        QString storedEmail;
        QString storedName;
    } cases[] = {
        {"\t\r\nana@example.com\x01 ", "", "ana@example.com", "ana@example.com"},
        {nbsp + "ana@example.com" + nbsp, "", nbsp + "ana@example.com" + nbsp, nbsp + "ana@example.com" + nbsp},
        {"ana@example.com", emSpace + "Ana" + emSpace, "ana@example.com", emSpace + "Ana" + emSpace},
        {"ana@example.com", " " + nbsp + " ", "ana@example.com", nbsp},
        {"ana@example.com", "\x1f Ana P\x01rez\x7f", "ana@example.com", "Ana P\x01rez\x7f"},
    };
    TMailClient client;
    for (const auto& c : cases) {
        client.MailTo().Clear();
        client.MailTo().AddMail(c.email, c.name);
        ASSERT_EQ(client.MailTo().Count(), 1);
        EXPECT_EQ(client.MailTo().get_item(0).email, c.storedEmail) << c.email.toStdString();
        EXPECT_EQ(client.MailTo().get_item(0).Name, c.storedName) << c.name.toStdString();
    }
}

TEST_F(MailClientTest, NoMailProgramShowsTheErrorAndSendsNothing)
{
    TMailClient client;
    client.MailTo().AddMail("ana@example.com", "");
    QString shown;
    // A zero-delay timer fires once the modal box's event loop runs. It reads the text and closes
    // the box so that Send can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                box->accept();
            }
    });
    EXPECT_FALSE(client.Send());
    EXPECT_EQ(shown, "Falta definir el cliente de correo a utilizar (Outlook, Hotmail, Thunderbird, etc)");
    // No mail program wrote the arguments file.
    EXPECT_FALSE(AnyStarted());

    QComboBox combo;
    combo.addItem("stale");
    // Filling removes stale items even when no program exists, leaving no selection.
    client.Cargo_Combo_Programas(&combo);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(MailClientTest, ComboBoxRemembersThePick)
{
    RegisterMailProgram("Evolution");
    RegisterMailProgram("Thunderbird");
    TMailClient client;
    QComboBox combo;
    client.Cargo_Combo_Programas(&combo);
    ASSERT_EQ(combo.count(), 2);
    // Filling selects the client's current choice, which is 0 when nothing is remembered.
    EXPECT_EQ(combo.currentIndex(), 0);
    bool exists = true;
    Remembered(&exists);
    EXPECT_FALSE(exists) << "filling the combo box writes nothing";

    combo.setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's pick
    // would emit it.
    emit combo.activated(1);
    EXPECT_EQ(client.ClientIndex(), 1);
    EXPECT_EQ(Remembered(), "Thunderbird");
    // A new client reads the stored name back at creation.
    EXPECT_EQ(TMailClient().ClientIndex(), 1) << "the next client starts with the pick";

    // Index -1 clears the client's choice, but the stored pick remains.
    combo.setCurrentIndex(-1);
    emit combo.activated(-1);
    EXPECT_EQ(client.ClientIndex(), -1);
    EXPECT_EQ(Remembered(), "Thunderbird");
}

TEST_F(MailClientTest, PickThatCannotBeRememberedIsShownNotRaised)
{
    RegisterMailProgram("Evolution");
    RegisterMailProgram("Thunderbird");
    TMailClient client;
    QComboBox combo;
    client.Cargo_Combo_Programas(&combo);
    // The user's hive cannot be read any more when the pick is made.
    const QString hive = dir_.filePath("HKEY_CURRENT_USER.reg");
    QFile::remove(hive);
    ASSERT_TRUE(QDir().mkpath(hive));

    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shown = box->text();
                EXPECT_EQ(box->icon(), QMessageBox::Critical);
                box->accept();
            }
    });
    combo.setCurrentIndex(1);
    // The failure is shown in a critical box that names the hive file instead of being thrown out
    // of the slot. The client still keeps the pick in memory.
    EXPECT_NO_THROW(emit combo.activated(1));
    EXPECT_TRUE(shown.contains("HKEY_CURRENT_USER.reg")) << shown.toStdString();
    EXPECT_EQ(client.ClientIndex(), 1);
}

// An automation object that logs what is done to it; every object it hands out
// logs into the same list under its member's name.
class RecordingObject : public OleDispatch {
public:
    // An error that is not one of the platform's, as a server of any make may raise.
    struct ForeignError {};

    // failOn is a prefix of a log entry at which to throw instead of logging; foreign chooses an
    // error that is not the platform's.
    RecordingObject(QString name, std::shared_ptr<QStringList> log, QString failOn = {}, bool foreign = false)
        : name_(std::move(name)), log_(std::move(log)), failOn_(std::move(failOn)), foreign_(foreign) {}
    // Each child object is named after the member that produced it, so "CreateItem.Subject=Stock"
    // means Subject was set on the object CreateItem returned. Children share the parent's log and
    // failure settings.
    OleObject GetObject(const QString& member, const QVariantList& args) override
    {
        Record(member + "(" + Join(args) + ")");
        return std::make_shared<RecordingObject>(member, log_, failOn_, foreign_);
    }
    void Call(const QString& member, const QVariantList& args) override { Record(member + "(" + Join(args) + ")"); }
    void SetProperty(const QString& member, const QVariant& value) override
    {
        Record(member + "=" + value.toString());
    }
private:
    static QString Join(const QVariantList& args)
    {
        QStringList texts;
        for (const QVariant& arg : args)
            texts << arg.toString();
        return texts.join(",");
    }
    void Record(const QString& what)
    {
        const QString entry = name_ + "." + what;
        // The entry is checked before it is logged, so a refused step never appears in the log.
        if (!failOn_.isEmpty() && entry.startsWith(failOn_)) {
            if (foreign_)
                throw ForeignError();
            throw EOleError("refused: " + entry);
        }
        log_->append(entry);
    }
    QString name_;
    std::shared_ptr<QStringList> log_;
    QString failOn_;
    bool foreign_ = false;
};

// Registers a mail program with an Outlook name and maps Outlook.Application to kClsid in the
// classes root.
class OutlookRouteTest : public MailClientTest {
protected:
    void SetUp() override
    {
        MailClientTest::SetUp();
        RegisterMailProgram("Microsoft outlook 2016");
        TRegistry registry;
        registry.SetRootKey(HKEY::HKEY_CLASSES_ROOT);
        ASSERT_TRUE(registry.OpenKey("Outlook.Application\\CLSID", true));
        // The empty value name writes the key's default value.
        registry.WriteString("", kClsid);
    }
    void TearDown() override
    {
        // Revoked so that no registered object or factory outlives this test into the next.
        OleAutomation::RevokeActiveObject(kClsid);
        OleAutomation::RevokeClassFactory(kClsid);
        MailClientTest::TearDown();
    }
    void Fill(TMailClient& client)
    {
        client.SetSubject("Stock");
        client.Body() << "uno" << "dos";
        client.MailTo().AddMail("ana@example.com", "Ana");
        client.MailCC().AddMail("jefe@example.com", "");
        client.MailBCC().AddMail("archivo@example.com", "");
        client.AttachmentFiles().AddAttachment("/tmp/stock.csv", "Reporte");
    }
    // The class id under which the fakes are registered and looked up.
    const QString kClsid = "{0006F03A-0000-0000-C000-000000000046}";
    std::shared_ptr<QStringList> log_ = std::make_shared<QStringList>();
};

TEST_F(OutlookRouteTest, RunningOutlookGetsTheMessage)
{
    // The running object must be used. The factory throws, so any attempt to start Outlook would
    // make Send fail.
    OleAutomation::RegisterActiveObject(kClsid, std::make_shared<RecordingObject>("Outlook", log_));
    OleAutomation::RegisterClassFactory(kClsid, [] () -> OleObject { throw EOleSysError("must not start"); });
    TMailClient client;
    Fill(client);
    EXPECT_TRUE(client.Send());
    // Types 1, 2 and 3 follow the To, CC and BCC recipients added in Fill. The body lines are
    // joined with CRLF, each one ending with it, and Display comes last.
    EXPECT_EQ(*log_, (QStringList{"Outlook.CreateItem(0)", "CreateItem.Subject=Stock",
                                  "CreateItem.Recipients()", "Recipients.Add(ana@example.com)", "Add.Type=1",
                                  "CreateItem.Recipients()", "Recipients.Add(jefe@example.com)", "Add.Type=2",
                                  "CreateItem.Recipients()", "Recipients.Add(archivo@example.com)", "Add.Type=3",
                                  "CreateItem.attachments()", "attachments.add(/tmp/stock.csv)",
                                  "CreateItem.Body=uno\r\ndos\r\n", "CreateItem.Display()"}));
    EXPECT_FALSE(AnyStarted()) << "the Simple MAPI program is not started";
}

TEST_F(OutlookRouteTest, OutlookIsStartedWhenNotRunning)
{
    // With no active object, the factory must be called exactly once.
    int started = 0;
    OleAutomation::RegisterClassFactory(kClsid, [&]() -> OleObject {
        ++started;
        return std::make_shared<RecordingObject>("Outlook", log_);
    });
    TMailClient client;
    Fill(client);
    EXPECT_TRUE(client.Send());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(log_->last(), "CreateItem.Display()");
}

TEST_F(OutlookRouteTest, RefusedItemEndsQuietly)
{
    const struct {
        const char* failOn;
        bool foreign;
    } cases[] = {
        {"Outlook.CreateItem", false}, {"CreateItem.Subject", false}, {"Recipients.Add", false},
        {"Add.Type", false},           {"attachments.add", false},    {"CreateItem.Body", false},
        {"CreateItem.Display", false}, {"attachments.add", true},     {"CreateItem.Display", true},
    };
    // Each case makes one step fail, with either the platform's error or a foreign one. Send must
    // then return false without throwing, and the message is never displayed.
    for (const auto& c : cases) {
        log_->clear();
        OleAutomation::RegisterActiveObject(
            kClsid, std::make_shared<RecordingObject>("Outlook", log_, c.failOn, c.foreign));
        TMailClient client;
        Fill(client);
        bool result = true;
        EXPECT_NO_THROW(result = client.Send()) << c.failOn << (c.foreign ? " (foreign error)" : "");
        EXPECT_FALSE(result) << c.failOn;
        EXPECT_FALSE(log_->contains("CreateItem.Display()")) << c.failOn;
    }
}

// With neither an active object nor a factory, the platform error reaches the caller. An emptied
// CLSID value gives a different message.
TEST_F(OutlookRouteTest, UnreachableOutlookReachesTheCaller)
{
    TMailClient client;
    Fill(client);
    try {
        client.Send();
        FAIL() << "no Outlook to start";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.Message(), "Class not registered");
    }
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKey("Outlook.Application\\CLSID", false));
    // Empties the default value, leaving Outlook.Application with no class id.
    registry.WriteString("", "");
    try {
        client.Send();
        FAIL() << "unregistered program identifier";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.Message(), "Invalid class string");
    }
}

} // namespace
