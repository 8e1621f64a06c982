/*
 * Keeps each panel's label and requested width in two lists indexed alike. Only the newest panel
 * stretches to the bar's end, with its width as a minimum. Panel checks every index and throws
 * EListError.
 */
#include "platform/StatusBar.h"

#include "platform/Exceptions.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {}

void TStatusBar::AddPanel(int width)
{
    // The panel that was last until now keeps its own width from here on.
    if (!panels_.isEmpty()) {
        QLabel* previous = panels_.last();
        // Re-adding the panel without a stretch factor ends its stretching. show is needed because
        // removeWidget hides it.
        removeWidget(previous);
        previous->setFixedWidth(widths_.last());
        addWidget(previous);
        previous->show();
    }
    auto* panel = new QLabel(this);
    panel->setMinimumWidth(width);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    addWidget(panel, 1);
    panels_.append(panel);
    widths_.append(width);
}

QLabel* TStatusBar::Panel(int index) const
{
    if (index < 0 || index >= panels_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return panels_.at(index);
}

int TStatusBar::PanelWidth(int index) const
{
    Panel(index); // checks the index
    return widths_.at(index);
}

QString TStatusBar::PanelText(int index) const
{
    return Panel(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    Panel(index)->setText(text);
}
