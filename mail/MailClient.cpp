#include "mail/Obj_MapiMail.h"

#include "platform/AnsiCodePage.h"
#include "platform/OleAutomation.h"
#include "platform/Registry.h"
#include "platform/TextRules.h"

#include <QComboBox>
#include <QMessageBox>

namespace {

const QString kOutlook = QStringLiteral("Outlook.Application");
const int olMailItem = 0;

bool ContainsOutlook(const QString& name)
{
    return TextRules::UpperAscii(name).contains("OUTLOOK");
}

} // namespace

void TAttachments::AddAttachment(const QString& FileName, const QString& DisplayName)
{
    TAttachment& item = add();
    item.FileName = FileName;
    item.DisplayName = DisplayName.isEmpty() ? FileName : DisplayName;
}

TAttachment& TAttachments::add()
{
    items_.push_back(std::make_unique<TAttachment>());
    return *items_.back();
}

void TRecipients::AddMail(const QString& Email, const QString& Name)
{
    if (Email.isEmpty())
        return;
    TRecipient& item = add();
    item.email = TextRules::Trim(Email);
    item.Name = TextRules::Trim(Name.isEmpty() ? Email : Name);
}

TRecipient& TRecipients::add()
{
    items_.push_back(std::make_unique<TRecipient>());
    return *items_.back();
}

TMailClient::TMailClient()
{
    // A hive that cannot be read lists no mail program, as a key the user may
    // not read would; the client is made at start-up and must not stop it.
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly("SOFTWARE\\Clients\\Mail\\")) {
            FMailClients = registry.GetKeyNames();
            registry.CloseKey();
        }
    } catch (const ERegistryException&) {
        FMailClients.clear();
    }
    QString remembered;
    Obj_MapiMail::get_key_value_CURRENT_USER("MailClient", remembered);
    fClientIndex = FMailClients.isEmpty() ? -1 : 0;
    for (int i = 0; i < FMailClients.size(); ++i)
        if (TextRules::UpperAscii(FMailClients.at(i)) == TextRules::UpperAscii(remembered)) {
            fClientIndex = i;
            break;
        }
}

void TMailClient::Clear()
{
    fAttachments.Clear();
    fBody.clear();
    fTo.Clear();
    fCC.Clear();
    fBCC.Clear();
}

QString TMailClient::BodyText() const
{
    QString text;
    for (const QString& line : fBody)
        text += line + "\r\n";
    return text;
}

bool TMailClient::Send()
{
    const QString name = fClientIndex < 0 ? QString() : FMailClients.at(fClientIndex);
    return ContainsOutlook(name) ? SendMailOutlook() : SendMailMapi();
}

bool TMailClient::SendMailMapi()
{
    SimpleMapiMail.Clear();
    if (fClientIndex < 0) {
        QMessageBox::critical(nullptr, QString(),
                              "Falta definir el cliente de correo a utilizar (Outlook, Hotmail, Thunderbird, etc)");
        return false;
    }
    SimpleMapiMail.SetSelectedClientIndex(fClientIndex);
    const std::pair<TRecipients*, TJclEmailRecipKind> lists[] = {{&fTo, rkTO}, {&fCC, rkCC}, {&fBCC, rkBCC}};
    for (const auto& [recipients, kind] : lists)
        for (int i = 0; i < recipients->Count(); ++i) {
            const TRecipient& recipient = recipients->get_item(i);
            SimpleMapiMail.Recipients().Add(AnsiCodePage::Encode(recipient.email),
                                            AnsiCodePage::Encode(recipient.Name), kind, QByteArray());
        }
    for (int i = 0; i < fAttachments.Count(); ++i) {
        SimpleMapiMail.Attachments().append(AnsiCodePage::Encode(fAttachments.get_item(i).DisplayName));
        SimpleMapiMail.AttachmentFiles().append(fAttachments.get_item(i).FileName);
    }
    SimpleMapiMail.Subject = AnsiCodePage::Encode(fSubject);
    SimpleMapiMail.Body = AnsiCodePage::Encode(BodyText());
    SimpleMapiMail.HtmlBody = false;
    return SimpleMapiMail.Send(true);
}

// The result is True when Outlook shows the new message, False when filling or
// showing it failed (that failure is not reported).
bool TMailClient::SendMailOutlook()
{
    OleObject outlook = HaveActiveOleObject(kOutlook) ? OleAutomation::GetActiveOleObject(kOutlook)
                                                      : OleAutomation::CreateOleObject(kOutlook);
    try {
        OleObject item = outlook->GetObject("CreateItem", {olMailItem});
        item->SetProperty("Subject", fSubject);
        const std::pair<TRecipients*, int> lists[] = {{&fTo, 1}, {&fCC, 2}, {&fBCC, 3}};
        for (const auto& [recipients, type] : lists)
            for (int i = 0; i < recipients->Count(); ++i) {
                OleObject recipient = item->GetObject("Recipients")->GetObject("Add", {recipients->get_item(i).email});
                recipient->SetProperty("Type", type);
            }
        for (int i = 0; i < fAttachments.Count(); ++i)
            item->GetObject("attachments")->Call("add", {fAttachments.get_item(i).FileName});
        item->SetProperty("Body", BodyText());
        item->Call("Display");
        return true;
    } catch (...) {
        return false;
    }
}

bool TMailClient::HaveActiveOleObject(const QString& ClassName)
{
    return OleAutomation::FindActiveObject(OleAutomation::CLSIDFromProgID(ClassName)) != nullptr;
}

void TMailClient::Cargo_Combo_Programas(QComboBox* Combo)
{
    QObject::disconnect(Combo, &QComboBox::activated, nullptr, nullptr);
    Combo->clear();
    Combo->setEditText(QString());
    Combo->addItems(FMailClients);
    Combo->setCurrentIndex(fClientIndex);
    // activated is the user's pick; a change made by the program is not one. No
    // exception may cross Qt's event loop, so what remembering the pick raises is
    // shown here, as the application shows any error of an event.
    QObject::connect(Combo, &QComboBox::activated, Combo, [this, Combo](int) {
        try {
            ProgramasChange(Combo);
        } catch (const Exception& error) {
            QMessageBox::critical(nullptr, QString(), error.Message());
        } catch (const std::exception& error) {
            QMessageBox::critical(nullptr, QString(), QString::fromLocal8Bit(error.what()));
        }
    });
}

// A change that leaves nothing selected forgets the choice for this run but
// keeps the remembered name, since there is no name to remember.
void TMailClient::ProgramasChange(QComboBox* Sender)
{
    fClientIndex = Sender->currentIndex();
    if (fClientIndex < 0 || fClientIndex >= FMailClients.size()) {
        fClientIndex = -1;
        return;
    }
    Obj_MapiMail::set_key_value_CURRENT_USER("MailClient", FMailClients.at(fClientIndex));
}

namespace Obj_MapiMail {

TMailClient* MapiMail = nullptr;

void StartUp()
{
    if (!MapiMail)
        MapiMail = new TMailClient;
}

} // namespace Obj_MapiMail
