/*
 * Translates a form designer's edit mask into a Qt input mask and installs it on a QLineEdit
 * subclass. SetEditMask keeps the designer mask and its blank character, and Text reads the shown
 * text back with that blank turned into spaces; without a mask Text is the plain text.
 */
#include "platform/MaskEdit.h"

#include "platform/FormatSettings.h"

namespace {

// Characters that Qt's input mask reads as instructions; a literal one needs "\".
bool IsQtMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!;\\[]{}").contains(c);
}

void AppendLiteral(QString& qtMask, QChar c)
{
    if (IsQtMaskCharacter(c))
        qtMask += u'\\';
    qtMask += c;
}

} // namespace

QString QtInputMask(const QString& editMask)
{
    // Only the first and third fields are read; the middle one does not change the result. With
    // "." as the date separator, "!99/99/0000;1;_" becomes "00.00.9999;_".
    const QString characters = editMask.section(u';', 0, 0);
    const QString blankField = editMask.section(u';', 2, 2);
    const QChar blank = blankField.isEmpty() ? QChar(u'_') : blankField.at(0);

    QString qtMask;
    for (QChar c : characters) {
        if (c == u'9')
            qtMask += u'0'; // optional digit
        else if (c == u'0')
            qtMask += u'9'; // required digit
        else if (c == u'!')
            continue;
        else if (c == u'/')
            AppendLiteral(qtMask, FormatSettings().DateSeparator);
        else if (c == u':')
            AppendLiteral(qtMask, FormatSettings().TimeSeparator);
        else
            AppendLiteral(qtMask, c);
    }
    return qtMask + u';' + blank;
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {}

void TMaskEdit::SetEditMask(const QString& mask)
{
    editMask_ = mask;
    const QString blankField = mask.section(u';', 2, 2);
    blank_ = blankField.isEmpty() ? QChar(u'_') : blankField.at(0);
    setInputMask(QtInputMask(mask));
}

void TMaskEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    // Zero or below means no limit, given as QLineEdit's own largest length.
    setMaxLength(length > 0 ? length : 32767);
}

QString TMaskEdit::Text() const
{
    if (editMask_.isEmpty())
        return text();
    QString shown = displayText();
    shown.replace(blank_, u' ');
    return shown;
}

void TMaskEdit::SetText(const QString& text)
{
    setText(text);
}
