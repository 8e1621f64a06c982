#pragma once
// Watches for message boxes while it lives: records what each one shows and
// closes it with OK as soon as it appears, so that a modal box does not hold a
// test up. Works for boxes shown with exec() inside the code under test.
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>

class MessageBoxSpy : public QObject {
public:
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxSpy() { qApp->installEventFilter(this); }
    ~MessageBoxSpy() override { qApp->removeEventFilter(this); }

    const QList<Shown>& shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box == nullptr)
            return false;
        shown_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        // Closed from the box's own event loop, once it is running.
        QMetaObject::invokeMethod(box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        return false;
    }

private:
    QList<Shown> shown_;
};
