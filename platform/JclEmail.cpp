#include "platform/JclEmail.h"

#include "platform/AnsiCodePage.h"
#include "platform/MailAttachments.h"
#include "platform/MailtoUri.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

namespace {

const QString kMailClientsKey = QStringLiteral("SOFTWARE\\Clients\\Mail");

QString Text(const QByteArray& ansi) { return AnsiCodePage::Decode(ansi); }

QString FieldName(TJclEmailRecipKind kind)
{
    switch (kind) {
    case rkCC:
        return QStringLiteral("cc");
    case rkBCC:
        return QStringLiteral("bcc");
    default:
        return QStringLiteral("to");
    }
}

// What xdg-email's exit codes say; a program registered in its place answers
// in the same terms.
QString FailureText(const QString& name, int exitCode)
{
    QString what;
    switch (exitCode) {
    case 1:
        what = QStringLiteral("refused its arguments");
        break;
    case 2:
        what = QStringLiteral("did not find an attached file");
        break;
    case 3:
        what = QStringLiteral("found no program to compose the message with");
        break;
    case 4:
        what = QStringLiteral("could not open the message for composing");
        break;
    case 5:
        what = QStringLiteral("may not read an attached file");
        break;
    default:
        what = QStringLiteral("failed");
    }
    return QStringLiteral("The mail program \"%1\" %2 (exit code %3)").arg(name, what).arg(exitCode);
}

// Linux takes one argument of at most 32 pages (MAX_ARG_STRLEN), its ending
// NUL included; a longer one fails the start with "Argument list too long".
qsizetype LongestArgument()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return 32 * qsizetype(page > 0 ? page : 4096) - 1;
}

// xdg-email hands the recipients to Thunderbird decoded, between single quotes
// it does not escape: a quote would end the field and let the rest add fields
// of its own, such as an attachment. No other character can stand for an
// address's own quote, so such an address is refused; a display name shows
// another apostrophe (see MailtoUri).
void CheckAddress(const QString& address)
{
    if (!MailtoUri::IsSingleAddress(address))
        throw EJclEmailError(QString("Invalid recipient address: %1").arg(address));
    if (address.contains(u'\''))
        throw EJclEmailError(
            QString("Invalid recipient address: %1 (a single quote cannot be handed to the mail program safely)")
                .arg(address));
}

// xdg-email adds each attached file to the URI it hands on, in the same one
// argument: "&attach=" and the file's resolved path, percent-encoded but for
// letters, digits and "@.-\/". What it hands Thunderbird instead is no longer
// for a message of real addresses: "mailto:?" goes, and every "@" is decoded.
qsizetype AttachFieldsSize(const QStringList& paths)
{
    qsizetype size = 0;
    for (const QString& path : paths) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        const QByteArray bytes = QFile::encodeName(resolved.isEmpty() ? path : resolved);
        size += QByteArrayView("&attach=").size() + QUrl::toPercentEncoding(bytes, "@/\\", "_~").size();
    }
    return size;
}

void CheckFitsInOneArgument(const QString& uri, const QStringList& attachedPaths)
{
    const qsizetype size = uri.size() + AttachFieldsSize(attachedPaths); // the URI is ASCII: one byte a character
    if (size > LongestArgument())
        throw EJclEmailError(QString("The message is too long for the mail program's command line: as a mailto: URI "
                                     "it takes %1 bytes, and one argument holds at most %2")
                                 .arg(size)
                                 .arg(LongestArgument()));
}

// The program may run until the user closes its compose window, as a Simple
// MAPI dialog would; an empty input keeps one that reads it from waiting for
// the caller. Raises unless it ends with exit code 0.
void RunToItsEnd(const QString& name, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The program blocks its stop signals in every thread; the mail program
    // must not inherit that, or nothing could stop it.
    process.setChildProcessModifier(TerminationSignals::RestoreMaskInChild);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        throw EJclEmailError(QString("The mail program \"%1\" could not be started: %2").arg(name, process.errorString()));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        throw EJclEmailError(QString("The mail program \"%1\" ended abnormally").arg(name));
    if (process.exitCode() != 0)
        throw EJclEmailError(FailureText(name, process.exitCode()));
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

QString TJclEmail::ClientName() const
{
    if (clients_.isEmpty())
        throw EJclEmailError("No Simple MAPI mail program is installed");
    return clients_.at(selected_ < 0 ? 0 : selected_);
}

// Quotes around nothing split into no argument at all, as blanks do.
QStringList TJclEmail::ClientCommand(const QString& name) const
{
    TRegistry registry;
    registry.SetRootKey(HKEY::HKEY_LOCAL_MACHINE);
    QStringList command;
    if (registry.OpenKeyReadOnly(kMailClientsKey + "\\" + name + "\\shell\\open\\command"))
        command = QProcess::splitCommand(registry.ReadString(""));
    if (command.isEmpty())
        throw EJclEmailError(QString("The mail program \"%1\" has no command registered").arg(name));
    return command;
}

// "mailto:?to=A&cc=A&bcc=A&subject=S&body=B", all of it ASCII.
QString TJclEmail::MessageUri() const
{
    QList<MailtoUri::Field> fields;
    for (int i = 0; i < recipients_.Count(); ++i) {
        const TJclEmailRecip& recipient = recipients_.Items(i);
        fields.append({FieldName(recipient.Kind), MailtoUri::Mailbox(Text(recipient.Address), Text(recipient.Name))});
    }
    // An empty field is left out: xdg-email refuses an empty subject or body.
    if (!Subject.isEmpty())
        fields.append({"subject", Text(Subject)});
    if (!Body.isEmpty())
        fields.append({"body", MailtoUri::CrLfLineBreaks(Text(Body))});
    return MailtoUri::Build(fields);
}

bool TJclEmail::Send(bool /*showDialog*/)
{
    // Every check comes before the program starts, so a bad message opens no
    // dialog and leaves nothing behind.
    for (int i = 0; i < recipients_.Count(); ++i)
        CheckAddress(Text(recipients_.Items(i).Address));
    for (const QString& file : attachmentFiles_)
        if (!QFileInfo(file).isFile())
            throw EJclEmailError(QString("Attachment not found: %1").arg(file));
    const QString uri = MessageUri();
    const QString name = ClientName();
    QStringList arguments = ClientCommand(name);
    const QString program = arguments.takeFirst();
    QStringList shownNames;
    for (const QByteArray& shown : attachments_)
        shownNames << Text(shown);
    MailAttachments::RemoveOldFolders();
    MailAttachments::ShownFiles attached(attachmentFiles_, shownNames);
    // Measured with the paths the files are handed under; a message refused
    // here takes their folder with it.
    CheckFitsInOneArgument(uri, attached.Paths());

    // Only options of our own come before the URI, and each attached path is
    // one of our private folder's, so it starts with "/". --utf8 says how the
    // paths are written whatever the locale.
    arguments << "--utf8";
    for (const QString& path : attached.Paths())
        arguments << "--attach" << path;
    RunToItsEnd(name, program, arguments << uri);
    // Only a program that took the message keeps the files; when it failed,
    // they went with `attached`.
    attached.Keep();
    return true;
}
