#pragma once
// The mail client: prepares one message and hands it to the mail program the
// user chose, either Outlook through automation or any other program through
// Simple MAPI.
#include "platform/JclEmail.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QComboBox;

struct TAttachment {
    QString FileName;
    QString DisplayName;
};

class TAttachments {
public:
    void AddAttachment(const QString& FileName, const QString& DisplayName);
    int Count() const { return int(items_.size()); }
    const TAttachment& get_item(int i) const { return *items_.at(i); }
    void Clear() { items_.clear(); }
private:
    friend class TMailClient;
    TAttachments() = default;
    TAttachment& add();
    std::vector<std::unique_ptr<TAttachment>> items_;
};

struct TRecipient {
    QString email;
    QString Name;
};

class TRecipients {
public:
    void AddMail(const QString& Email, const QString& Name);
    int Count() const { return int(items_.size()); }
    const TRecipient& get_item(int i) const { return *items_.at(i); }
    void Clear() { items_.clear(); }
private:
    friend class TMailClient;
    TRecipients() = default;
    TRecipient& add();
    std::vector<std::unique_ptr<TRecipient>> items_;
};

class TMailClient {
public:
    TMailClient(); // reads the installed mail programs and the remembered choice

    QString Subject() const { return fSubject; }
    void SetSubject(const QString& value) { fSubject = value; }
    QStringList& Body() { return fBody; }
    void SetBody(const QStringList& value) { fBody = value; }
    TAttachments& AttachmentFiles() { return fAttachments; }
    TRecipients& MailTo() { return fTo; }
    TRecipients& MailCC() { return fCC; }
    TRecipients& MailBCC() { return fBCC; }

    void Clear(); // everything but the subject
    bool Send();
    void Cargo_Combo_Programas(QComboBox* Combo);

    // What the client knows of the mail programs, for the tests.
    const QStringList& MailClients() const { return FMailClients; }
    int ClientIndex() const { return fClientIndex; }

    static bool HaveActiveOleObject(const QString& ClassName);

private:
    void ProgramasChange(QComboBox* Sender);
    bool SendMailMapi();
    bool SendMailOutlook();
    QString BodyText() const;

    TJclEmail SimpleMapiMail;
    QString fSubject;
    QStringList fBody;
    int fClientIndex = -1;
    QStringList FMailClients;
    TAttachments fAttachments;
    TRecipients fTo;
    TRecipients fCC;
    TRecipients fBCC;
};

namespace Obj_MapiMail {
// One value of the running program's own key under HKEY_CURRENT_USER
// "Software\Velmora\<program>": empty when missing; the key is never created.
void get_key_value_CURRENT_USER(const QString& clave, QString& value);
// Stores a text value there, creating the key when it is missing.
void set_key_value_CURRENT_USER(const QString& clave, const QString& value);
// The program name used in that key for an executable path ("" for none).
QString ProgramKeyName(const QString& executablePath);

// The process's one mail client, made by StartUp before the main window.
extern TMailClient* MapiMail;
void StartUp();
} // namespace Obj_MapiMail
