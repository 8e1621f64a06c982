#pragma once
// The files a mail program is handed as attachments. A program on Linux shows
// an attachment under its file's own name, so each file is handed as a link
// (or, where no link can be made, a copy) named after the name it is to be
// shown with, in a new private folder of the user's. The folder is left in
// place: the mail program may read the files long after it was started, until
// the user sends the message. It lives in the session's runtime folder, which
// goes when the user's session ends; where that folder outlives sessions, the
// next send after a day removes it.
#include <QString>
#include <QStringList>

namespace MailAttachments {

// The paths to hand over, in the order of `files`; `shownNames` pairs with
// `files` by position (a missing or empty one shows the file's own name).
// Raises EJclEmailError when a file cannot be placed there.
QStringList ShownFiles(const QStringList& files, const QStringList& shownNames);

// Removes the user's own folders of earlier sends that are older than a day.
void RemoveOldFolders();

} // namespace MailAttachments
