#pragma once
// The files a mail program is handed as attachments. A program on Linux shows
// an attachment under its file's own name, so each file is handed as a link
// (or, where no link can be made, a copy) named after the name it is to be
// shown with, in a new private folder of the user's. Once the mail program
// took the message the folder is left in place: the program may read the files
// long after it was started, until the user sends the message. It lives in the
// session's runtime folder, which goes when the user's session ends; where that
// folder outlives sessions, the next send after a day removes it.
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace MailAttachments {

// The files of one send, placed for the mail program. The folder goes with
// this object unless Keep() was called, so a send that fails leaves nothing.
class ShownFiles {
public:
    // Places `files`; `shownNames` pairs with them by position (a missing or
    // empty one shows the file's own name). Raises EJclEmailError when a file
    // cannot be placed there.
    ShownFiles(const QStringList& files, const QStringList& shownNames);
    ~ShownFiles();
    ShownFiles(const ShownFiles&) = delete;
    ShownFiles& operator=(const ShownFiles&) = delete;

    // The paths to hand over, in the order of the files.
    const QStringList& Paths() const { return paths_; }
    // The mail program took the message: the files stay for it to read.
    void Keep();

private:
    std::unique_ptr<QTemporaryDir> folder_; // none when nothing is attached
    QStringList paths_;
};

// Removes the user's own folders of earlier sends that are older than a day.
void RemoveOldFolders();

} // namespace MailAttachments
