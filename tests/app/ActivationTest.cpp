// Only the first activation does the work.
#include "VentanaFixture.h"

#include <QWidget>

namespace {

class ActivationTest : public VentanaTest {};

TEST_F(ActivationTest, LaterActivationsDoNothing)
{
    // The request file exists and names an alias, yet no argument names it, so the first
    // activation settles on SinParametro before the command line changes.
    const QString path = Request(QStringLiteral("pedido.xml"), QStringLiteral("<Alias>uno</Alias>"));
    Ventana v({});
    ASSERT_EQ(v.Status(), SinParametro);

    // Another window takes the focus, then the main window gets it back with a
    // command line that would now name a good request.
    CommandLine::SetArguments({QStringLiteral("tolvane"), QStringLiteral("/REQUEST=") + path});
    QWidget other;
    other.show();
    other.activateWindow();
    // Pumps events until the focus has really left, for at most 1000 rounds, so a platform that
    // never moves the focus cannot hang the test.
    for (int i = 0; i < 1000 && v.w->isActiveWindow(); ++i)
        QApplication::processEvents();
    v.Activar();
    v.w->FormActivate(v.w.get());

    // Nothing from the new command line shows up: the status and both boxes keep what the first
    // activation left them.
    EXPECT_EQ(v.Status(), SinParametro);
    EXPECT_EQ(v.w->archivoRequest->text(), QString());
    EXPECT_EQ(v.w->alias->text(), QString());
}

TEST_F(ActivationTest, WindowActivatesOnItsOwnOnceShown)
{
    const QString path = Request(QStringLiteral("pedido.xml"), QStringLiteral("<Alias>uno</Alias>"));
    Ventana v({QStringLiteral("/REQUEST=") + path});
    // Showing alone is enough to activate, and that activation reads the request named on the
    // command line.
    EXPECT_TRUE(v.w->isActiveWindow());
    EXPECT_EQ(v.w->alias->text(), QStringLiteral("uno"));
}

TEST_F(ActivationTest, BeforeActivationEveryBoxIsEmpty)
{
    CommandLine::SetArguments({QStringLiteral("tolvane")});
    TPrincipal w;
    EXPECT_EQ(w.archivoRequest->text(), QString());
    EXPECT_EQ(w.alias->text(), QString());
    EXPECT_EQ(w.consignatario->text(), QString());
    EXPECT_EQ(w.cliente->text(), QString());
    EXPECT_EQ(w.desde->Text(), FechaVacia);
    EXPECT_EQ(w.hasta->Text(), FechaVacia);
    EXPECT_EQ(w.status->PanelText(0), QString());
    EXPECT_FALSE(w.Timer1->isActive());
    CommandLine::Reset();
}

} // namespace
