#pragma once
// A status bar made of panels, each showing one text. Every panel has its width
// but the last, which reaches to the bar's right end whatever width it was given.
#include <QList>
#include <QStatusBar>
#include <QString>

class QLabel;

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    void AddPanel(int width);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    int PanelWidth(int index) const;
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

private:
    QLabel* Panel(int index) const;

    QList<QLabel*> panels_;
    QList<int> widths_;
};
