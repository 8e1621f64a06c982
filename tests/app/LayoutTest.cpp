// The main window as the form designer laid it out.
#include "VentanaFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// Expected place of a child widget in its parent's coordinates: x, y, width, height.
struct Place {
    const char* name;
    QRect geometry;
    QString caption; // labels only
};

class LayoutTest : public ::testing::TestWithParam<Place> {
protected:
    // Each case builds the window itself, so the arguments are set by hand to the program name
    // alone and reset after the case.
    void SetUp() override { CommandLine::SetArguments({QStringLiteral("tolvane")}); }
    void TearDown() override { CommandLine::Reset(); }
};

TEST_P(LayoutTest, ComponentAtItsPlace)
{
    TPrincipal w;
    // Found by object name; the ASSERT ends the case when none matches, since every check below
    // dereferences the pointer.
    auto* widget = w.findChild<QWidget*>(QString::fromLatin1(GetParam().name));
    ASSERT_NE(widget, nullptr);
    // A direct child, so its geometry is in the window's own coordinates.
    EXPECT_EQ(widget->parentWidget(), &w);
    const QRect expected = GetParam().geometry;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A label grows to its caption when the font at hand is wider than the
        // designer's; it never moves or shrinks.
        EXPECT_EQ(label->text(), GetParam().caption);
        EXPECT_EQ(label->pos(), expected.topLeft());
        EXPECT_GE(label->width(), expected.width());
        EXPECT_GE(label->height(), expected.height());
        // The width must also hold the caption in the current font: Label1 is at least 83 wide,
        // and wider if "Archivo Request:" needs more.
        EXPECT_GE(label->width(), label->sizeHint().width());
    } else {
        // Every other widget keeps the designer's rectangle exactly, and a line edit among them
        // must also be read-only.
        EXPECT_EQ(widget->geometry(), expected);
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_TRUE(edit->isReadOnly());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Components, LayoutTest,
    ::testing::Values(Place{"Label1", {12, 24, 83, 13}, "Archivo Request:"},
                      Place{"archivoRequest", {105, 16, 297, 21}, ""},
                      Place{"status", {0, 162, 421, 19}, ""},
                      Place{"Label2", {12, 50, 26, 13}, "Alias:"},
                      Place{"alias", {105, 42, 88, 21}, ""},
                      Place{"Label3", {12, 75, 70, 13}, "Consignatario:"},
                      Place{"consignatario", {105, 67, 297, 21}, ""},
                      Place{"desde", {105, 121, 72, 21}, ""},
                      Place{"Label4", {12, 131, 66, 13}, "Fecha Desde:"},
                      Place{"Label5", {188, 131, 32, 13}, "Hasta:"},
                      Place{"hasta", {233, 123, 72, 21}, ""},
                      Place{"Label6", {12, 102, 37, 13}, "Cliente:"},
                      Place{"cliente", {105, 94, 297, 21}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class WindowTest : public VentanaTest {};

TEST_F(WindowTest, WindowSettings)
{
    Ventana v({});
    TPrincipal& w = *v.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tolvane"));
    EXPECT_EQ(w.size(), QSize(421, 181));
    EXPECT_TRUE(w.isWindow());
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_NE(w.minimumSize(), w.maximumSize()); // the border stays sizeable
    EXPECT_FALSE(w.windowIcon().isNull());
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Centred in the primary screen's available area: for a 421 by 181 window rect().center() is
    // (210, 90), so the top-left sits that far up and left of the area's centre.
    EXPECT_EQ(w.pos(), screen->availableGeometry().center() - w.rect().center());
    EXPECT_EQ(w.font().family(), QStringLiteral("Tahoma"));
    // Pixel size rather than point size, so the check does not depend on the screen's resolution.
    EXPECT_EQ(w.font().pixelSize(), 11);
}

TEST_F(WindowTest, TabOrder)
{
    Ventana v({});
    TPrincipal& w = *v.w;
    const QList<QWidget*> order = {w.archivoRequest, w.alias, w.consignatario,
                                   w.desde, w.hasta, w.cliente};
    // The next widget that the tab key reaches from each box.
    const auto next = [](QWidget* from) {
        // Skips widgets without tab focus, such as labels; it comes back to the starting box when
        // no other widget takes tab focus.
        QWidget* widget = from->nextInFocusChain();
        while (widget != from && !(widget->focusPolicy() & Qt::TabFocus))
            widget = widget->nextInFocusChain();
        return widget;
    };
    // The modulo wraps cliente back to archivoRequest, so the six boxes are checked as a cycle;
    // cliente comes last although it sits above the dates.
    for (qsizetype i = 0; i < order.size(); ++i)
        EXPECT_EQ(next(order[i]), order[(i + 1) % order.size()]) << order[i]->objectName().toStdString();
    EXPECT_EQ(w.status->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, DateBoxesStatusBarAndTimer)
{
    Ventana v({});
    TPrincipal& w = *v.w;
    for (TMaskEdit* box : {w.desde, w.hasta}) {
        EXPECT_EQ(box->EditMask(), QStringLiteral("!99/99/0000;1;_"));
        EXPECT_EQ(box->MaxLength(), 10);
        EXPECT_TRUE(box->isReadOnly());
    }
    EXPECT_EQ(w.status->PanelCount(), 1);
    EXPECT_EQ(w.status->PanelWidth(0), 200);
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(WindowTest, StatusBarFollowsTheBottomEdge)
{
    Ventana v({});
    TPrincipal& w = *v.w;
    w.resize(600, 300);
    // Lets the resize event be handled before any geometry is read.
    QApplication::processEvents();
    // The bar keeps its height of 19 and stretches to the new width, so its top is 300 - 19 = 281.
    EXPECT_EQ(w.status->geometry(), QRect(0, 281, 600, 19));
    EXPECT_EQ(w.archivoRequest->geometry(), QRect(105, 16, 297, 21)); // the rest stays put
}

} // namespace
