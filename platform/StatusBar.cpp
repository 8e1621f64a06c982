#include "platform/StatusBar.h"

#include "platform/Exceptions.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {}

void TStatusBar::AddPanel(int width)
{
    auto* panel = new QLabel(this);
    panel->setFixedWidth(width);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    addWidget(panel);
    panels_.append(panel);
}

QLabel* TStatusBar::Panel(int index) const
{
    if (index < 0 || index >= panels_.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return panels_.at(index);
}

int TStatusBar::PanelWidth(int index) const
{
    return Panel(index)->width();
}

QString TStatusBar::PanelText(int index) const
{
    return Panel(index)->text();
}

void TStatusBar::SetPanelText(int index, const QString& text)
{
    Panel(index)->setText(text);
}
