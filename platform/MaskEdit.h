#pragma once
// A masked edit box. Its mask is written as the form designer writes it: the mask
// characters, then ";" and 1 or 0 (whether the literal characters belong to the
// text), then ";" and the character that marks an empty position. In the mask "9"
// is an optional digit, "0" a required one, "/" the locale's date separator and ":"
// its time separator; "!" only moves optional blanks, which a box that is filled
// whole never shows. The box's text keeps the literals and shows an empty position
// as a blank, so an empty date box reads "  /  /    ".
#include <QChar>
#include <QLineEdit>
#include <QString>

class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);

    QString Text() const;
    void SetText(const QString& text);

private:
    QString editMask_;
    QChar blank_ = u'_';
    int maxLength_ = 0;
};

// The Qt input mask for a form designer's mask, with the separators of the
// process-wide format settings.
QString QtInputMask(const QString& editMask);
