#pragma once
// A status bar made of panels of fixed width, each showing one text.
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
};
