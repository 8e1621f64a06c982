#include "platform/MailAttachments.h"

#include "platform/JclEmailError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace MailAttachments {

namespace {

// "/" cannot stand in a file name, and xdg-email passes the path through the
// shell's echo, which reads "\" as an escape and a line break as two lines.
// For Thunderbird it joins the paths with commas between single quotes that it
// does not escape: a quote would end that field and let the rest of the name
// add fields of its own, and a comma would part one path into two. Both are
// shown as marks that read the same.
QString SafeFileName(QString name)
{
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
        else if (c == u'\'')
            c = u'\u2019';
        else if (c == u',')
            c = u'\u201a';
    }
    return name;
}

constexpr qsizetype kMaxFileNameBytes = 255;

qsizetype Utf8Size(QStringView text) { return text.toUtf8().size(); }

// The longest start of `text` that fits in `room` bytes of UTF-8, never
// parting a surrogate pair.
QString StartWithin(const QString& text, qsizetype room)
{
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype next = end + (pair ? 2 : 1);
        room -= Utf8Size(QStringView(text).sliced(end, next - end));
        if (room < 0)
            break;
        end = next;
    }
    return text.left(end);
}

// A file name holds at most 255 bytes: a longer one is cut, keeping its
// extension unless that leaves no room for a character before it.
QString FittingFileName(const QString& name)
{
    if (Utf8Size(name) <= kMaxFileNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (Utf8Size(extension) > kMaxFileNameBytes - 4)
        extension.clear();
    const QString stem = name.left(name.size() - extension.size());
    return StartWithin(stem, kMaxFileNameBytes - Utf8Size(extension)) + extension;
}

// A display name that is the file's own path shows the file's own name.
QString ShownName(const QString& file, const QString& displayName)
{
    if (!displayName.isEmpty() && displayName != file) {
        const QString name = FittingFileName(SafeFileName(displayName));
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            return name;
    }
    return FittingFileName(SafeFileName(QFileInfo(file).fileName()));
}

QString PrivateFoldersPlace()
{
    const QString place = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return place.isEmpty() ? QDir::tempPath() : place;
}

// QTemporaryDir puts six letters or digits in place of the X's.
const QString kFolderPrefix = QStringLiteral("tolvane-mail-");
const QRegularExpression kFolderName(QRegularExpression::anchoredPattern(kFolderPrefix + "[A-Za-z0-9]{6}"));

// A mail program has long finished reading its attachments by then.
constexpr time_t kFolderLifetime = 24 * 60 * 60;

// A hard link, since the mail program's tools resolve symbolic links back to
// the caller's path and name; it follows a symbolic link given as the file.
bool LinkOrCopy(const QString& file, const QString& target)
{
    if (::linkat(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return true;
    return QFile::copy(file, target);
}

} // namespace

void RemoveOldFolders()
{
    const QDir place(PrivateFoldersPlace());
    const time_t oldest = ::time(nullptr) - kFolderLifetime;
    for (const QString& name : place.entryList({kFolderPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        const QString path = place.filePath(name);
        struct stat status;
        // lstat: a symbolic link is not a folder of ours, whatever it points to.
        if (!kFolderName.match(name).hasMatch() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && status.st_mtime < oldest)
            QDir(path).removeRecursively(); // which removes links inside, never what they point to
    }
}

ShownFiles::ShownFiles(const QStringList& files, const QStringList& shownNames)
{
    if (files.isEmpty())
        return;
    folder_ = std::make_unique<QTemporaryDir>(PrivateFoldersPlace() + u'/' + kFolderPrefix + "XXXXXX");
    if (!folder_->isValid())
        throw EJclEmailError(QStringLiteral("No private folder for the attachments: %1").arg(folder_->errorString()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        // One folder per attachment, so two of them may be shown under one name.
        const QString place = folder_->filePath(QString::number(i + 1));
        const QString target = place + u'/' + ShownName(files.at(i), shownNames.value(i));
        if (!QDir().mkdir(place) || !LinkOrCopy(files.at(i), target))
            throw EJclEmailError(QStringLiteral("The attachment \"%1\" could not be handed to the mail program as \"%2\"")
                                     .arg(files.at(i), target));
        paths_ << target;
    }
}

ShownFiles::~ShownFiles() = default;

void ShownFiles::Keep()
{
    if (folder_)
        folder_->setAutoRemove(false);
}

} // namespace MailAttachments
