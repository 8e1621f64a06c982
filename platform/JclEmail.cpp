#include "platform/JclEmail.h"

#include "platform/AnsiCodePage.h"
#include "platform/Registry.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const QString kMailClientsKey = QStringLiteral("SOFTWARE\\Clients\\Mail");

QString Text(const QByteArray& ansi) { return AnsiCodePage::Decode(ansi); }

// "Name <address>" when the name says more than the address.
QString RecipientText(const TJclEmailRecip& recipient)
{
    const QString address = Text(recipient.Address);
    const QString name = Text(recipient.Name);
    if (name.isEmpty() || name == address)
        return address;
    return name + " <" + address + ">";
}

} // namespace

int TJclEmailRecips::Add(const QByteArray& address, const QByteArray& name, TJclEmailRecipKind kind,
                         const QByteArray& addressType)
{
    items_.append({address, name, kind, addressType.isEmpty() ? QByteArray("SMTP") : addressType});
    return items_.size() - 1;
}

TJclEmail::TJclEmail()
{
    // A hive that cannot be read lists no mail program, as a key the user may not read would.
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly(kMailClientsKey))
            clients_ = registry.GetKeyNames();
    } catch (const ERegistryException&) {
        clients_.clear();
    }
}

void TJclEmail::Clear()
{
    recipients_.Clear();
    attachments_.clear();
    attachmentFiles_.clear();
    Subject.clear();
    Body.clear();
}

void TJclEmail::SetSelectedClientIndex(int index)
{
    if (index < -1 || index >= clients_.size())
        throw EJclEmailError(QString("Invalid mail client index %1").arg(index));
    selected_ = index;
}

QString TJclEmail::ClientCommand() const
{
    if (clients_.isEmpty())
        throw EJclEmailError("No Simple MAPI mail program is installed");
    const QString name = clients_.at(selected_ < 0 ? 0 : selected_);
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
    QString command;
    if (registry.OpenKeyReadOnly(kMailClientsKey + "\\" + name + "\\shell\\open\\command"))
        command = registry.ReadString("").trimmed();
    if (command.isEmpty())
        throw EJclEmailError(QString("The mail program \"%1\" has no command registered").arg(name));
    return command;
}

QStringList TJclEmail::MessageArguments() const
{
    QStringList arguments{"--subject", Text(Subject), "--body", Text(Body)};
    QStringList to;
    for (int i = 0; i < recipients_.Count(); ++i) {
        const TJclEmailRecip& recipient = recipients_.Items(i);
        if (recipient.Kind == rkCC)
            arguments << "--cc" << RecipientText(recipient);
        else if (recipient.Kind == rkBCC)
            arguments << "--bcc" << RecipientText(recipient);
        else
            to << RecipientText(recipient);
    }
    for (const QString& file : attachmentFiles_)
        arguments << "--attach" << file;
    return arguments + to;
}

bool TJclEmail::Send(bool /*showDialog*/)
{
    // Every check comes before the program starts, so a bad message opens no dialog.
    for (const QString& file : attachmentFiles_)
        if (!QFileInfo(file).isFile())
            throw EJclEmailError(QString("Attachment not found: %1").arg(file));
    QStringList command = QProcess::splitCommand(ClientCommand());
    const QString program = command.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, command + MessageArguments());
    if (!process.waitForStarted(-1))
        throw EJclEmailError(QString("The mail program could not be started: %1").arg(process.errorString()));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        throw EJclEmailError("The mail program ended abnormally");
    switch (process.exitCode()) {
    case 0:
        return true;
    case 1:
        return false;
    default:
        throw EJclEmailError(QString("The mail program failed with exit code %1").arg(process.exitCode()));
    }
}
