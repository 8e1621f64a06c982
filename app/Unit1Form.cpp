// The main window's components at the places and with the settings the form
// designer gave them (96 pixels per inch).
#include "app/Icono.h"
#include "app/Unit1.h"

#include "platform/ExceptionHandler.h"
#include "platform/MaskEdit.h"
#include "platform/StatusBar.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int ClientWidth = 421;
constexpr int ClientHeight = 181;
constexpr int StatusHeight = 19;
const QString DateMask = QStringLiteral("!99/99/0000;1;_");

QLabel* NewLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* label = new QLabel(caption, parent);
    // Labels size themselves to their caption: the sizes given are the caption's
    // in the designer's font, and a wider font at hand must not cut it.
    const QSize fit = label->sizeHint();
    label->setGeometry(left, top, qMax(width, fit.width()), qMax(height, fit.height()));
    return label;
}

QLineEdit* NewEdit(QWidget* parent, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(left, top, width, height);
    edit->setReadOnly(true);
    return edit;
}

TMaskEdit* NewDateEdit(QWidget* parent, int left, int top, int width, int height)
{
    auto* edit = new TMaskEdit(parent);
    edit->setGeometry(left, top, width, height);
    edit->SetEditMask(DateMask);
    edit->SetMaxLength(10);
    edit->setReadOnly(true);
    edit->SetText(QStringLiteral("  /  /    "));
    return edit;
}

} // namespace

TPrincipal::TPrincipal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Principal"));
    setWindowTitle(QStringLiteral("Tolvane"));
    setWindowIcon(IconoTolvane());
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    resize(ClientWidth, ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    CreateComponents();
    SetTabOrder();
    Application::Guarded([this] { FormCreate(this); });
}

void TPrincipal::CreateComponents()
{
    Label1 = NewLabel(this, QStringLiteral("Archivo Request:"), 12, 24, 83, 13);
    archivoRequest = NewEdit(this, 105, 16, 297, 21);
    status = new TStatusBar(this);
    status->setGeometry(0, ClientHeight - StatusHeight, ClientWidth, StatusHeight);
    status->AddPanel(200);
    Label2 = NewLabel(this, QStringLiteral("Alias:"), 12, 50, 26, 13);
    alias = NewEdit(this, 105, 42, 88, 21);
    Label3 = NewLabel(this, QStringLiteral("Consignatario:"), 12, 75, 70, 13);
    consignatario = NewEdit(this, 105, 67, 297, 21);
    desde = NewDateEdit(this, 105, 121, 72, 21);
    Label4 = NewLabel(this, QStringLiteral("Fecha Desde:"), 12, 131, 66, 13);
    Label5 = NewLabel(this, QStringLiteral("Hasta:"), 188, 131, 32, 13);
    hasta = NewDateEdit(this, 233, 123, 72, 21);
    CreateTimer();
    Label6 = NewLabel(this, QStringLiteral("Cliente:"), 12, 102, 37, 13);
    cliente = NewEdit(this, 105, 94, 297, 21);

    // Object names let tests and tools find the components as the form names them.
    const std::pair<QObject*, const char*> names[] = {
        {Label1, "Label1"}, {archivoRequest, "archivoRequest"}, {status, "status"},
        {Label2, "Label2"}, {alias, "alias"}, {Label3, "Label3"},
        {consignatario, "consignatario"}, {desde, "desde"}, {Label4, "Label4"},
        {Label5, "Label5"}, {hasta, "hasta"}, {Timer1, "Timer1"}, {Label6, "Label6"},
        {cliente, "cliente"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

void TPrincipal::CreateTimer()
{
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Application::Guarded([this] { Timer1Timer(Timer1); });
    });
}

// Tab order 0 is the path box; 1 belongs to the status bar, which takes no focus.
void TPrincipal::SetTabOrder()
{
    status->setFocusPolicy(Qt::NoFocus);
    QWidget::setTabOrder(archivoRequest, alias);
    QWidget::setTabOrder(alias, consignatario);
    QWidget::setTabOrder(consignatario, desde);
    QWidget::setTabOrder(desde, hasta);
    QWidget::setTabOrder(hasta, cliente);
}

void TPrincipal::resizeEvent(QResizeEvent* e)
{
    // The status bar stays along the bottom edge when the window is resized.
    status->setGeometry(0, height() - StatusHeight, width(), StatusHeight);
    QWidget::resizeEvent(e);
}

bool TPrincipal::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Application::Guarded([this] { FormActivate(this); });
    return QWidget::event(e);
}
