#pragma once
// The Simple MAPI message. Here a mail program is one registered under
// HKEY_LOCAL_MACHINE "SOFTWARE\Clients\Mail\<name>" whose "shell\open\command"
// default value names the command to run. The command is started with the
// arguments of xdg-email (so xdg-email itself can be registered and hand the
// message to the desktop's mail program), with an empty input:
//   --utf8 --attach FILE ... mailto:?to=A&cc=A&bcc=A&subject=S&body=B
// Everything of the message but the attached files travels percent-encoded in
// the one mailto: URI, so nothing of it can be taken for an option, and a
// message whose URI does not fit in one argument, with the attached paths that
// xdg-email adds to it, is refused; the files are links in a private folder,
// named as they are to be shown.
// The program answers by its exit code, as xdg-email does: 0 it took the
// message (its files stay for it), anything else a failure (its files go).
// There is no cancel to report: the user discards the message in the mail
// program's own window.
#include "platform/JclEmailError.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum TJclEmailRecipKind { rkOriginator, rkTO, rkCC, rkBCC };

struct TJclEmailRecip {
    QByteArray Address; // ANSI
    QByteArray Name;    // ANSI
    TJclEmailRecipKind Kind = rkTO;
    QByteArray AddressType; // empty: the default, "SMTP"
};

class TJclEmailRecips {
public:
    int Add(const QByteArray& address, const QByteArray& name = {}, TJclEmailRecipKind kind = rkTO,
            const QByteArray& addressType = {});
    void Clear() { items_.clear(); }
    int Count() const { return items_.size(); }
    const TJclEmailRecip& Items(int i) const { return items_.at(i); }
private:
    QList<TJclEmailRecip> items_;
};

class TJclEmail {
public:
    TJclEmail(); // reads the registered mail programs
    void Clear(); // recipients, attachments, subject and body

    const QStringList& ClientNames() const { return clients_; }
    int SelectedClientIndex() const { return selected_; }
    // -1 means the first registered program; any other position outside the
    // list raises EJclEmailError.
    void SetSelectedClientIndex(int index);

    TJclEmailRecips& Recipients() { return recipients_; }
    QList<QByteArray>& Attachments() { return attachments_; } // shown names, ANSI
    QStringList& AttachmentFiles() { return attachmentFiles_; }
    QByteArray Subject;
    QByteArray Body;
    bool HtmlBody = false;

    // Hands the message to the selected program and waits until it answers.
    // True when it took the message; a failure raises EJclEmailError.
    bool Send(bool showDialog);

private:
    QString ClientName() const;
    QStringList ClientCommand(const QString& name) const;
    QString MessageUri() const;

    QStringList clients_;
    int selected_ = -1;
    TJclEmailRecips recipients_;
    QList<QByteArray> attachments_;
    QStringList attachmentFiles_;
};
