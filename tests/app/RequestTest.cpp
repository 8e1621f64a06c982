// The window after a request file that loads: the values shown, the dates, and
// which argument names the file.
#include "VentanaFixture.h"

namespace {

// Every value is present, with blanks and newlines around the alias and client and an entity in
// the consignee. An Alias nested inside another element must not replace the top-level one.
const QString Completo = QStringLiteral(
    "<Alias> almacen </Alias>"
    "<Consignatario>Peña &amp; Cía</Consignatario>"
    "<Cliente>\n\tCLI-7\n</Cliente>"
    "<Desde>20240115</Desde>"
    "<Hasta>20240301</Hasta>"
    "<DirectorioDestino>/tmp/salida</DirectorioDestino>"
    "<Otro><Alias>no</Alias></Otro>");

class RequestTest : public VentanaTest {};

TEST_F(RequestTest, ShowsEveryValueOfAGoodRequest)
{
    const QString path = Request(QStringLiteral("pedido.xml"), Completo);
    MessageBoxSpy spy;
    Ventana v({QStringLiteral("/REQUEST=") + path});

    // Loading succeeds but the status still ends at NoConecto; the checks below are of what was
    // read.
    EXPECT_EQ(v.Status(), NoConecto);
    EXPECT_EQ(v.w->archivoRequest->text(), path);
    EXPECT_EQ(v.w->alias->text(), QStringLiteral("almacen"));
    // &amp; is decoded, and the alias and client lose their surrounding whitespace.
    EXPECT_EQ(v.w->consignatario->text(), QStringLiteral("Peña & Cía"));
    EXPECT_EQ(v.w->cliente->text(), QStringLiteral("CLI-7"));
    // Dates come in as yyyyMMdd and are shown day first; FechaDesde and FechaHasta give the same
    // days as DateTimeConv values.
    EXPECT_EQ(v.w->desde->Text(), QStringLiteral("15/01/2024"));
    EXPECT_EQ(v.w->hasta->Text(), QStringLiteral("01/03/2024"));
    EXPECT_EQ(v.w->FechaDesde(), DateTimeConv::FromQDate(QDate(2024, 1, 15)));
    EXPECT_EQ(v.w->FechaHasta(), DateTimeConv::FromQDate(QDate(2024, 3, 1)));
    EXPECT_EQ(v.w->Destino(), QStringLiteral("/tmp/salida"));
    EXPECT_TRUE(spy.shown().isEmpty());
}

TEST_F(RequestTest, RootWithNoneOfTheValuesGetsTheDefaultDates)
{
    // A root with none of the known children still counts as a valid request.
    const QString path = Request(QStringLiteral("vacio.xml"), QStringLiteral("<Nada>1</Nada>"));
    Ventana v({QStringLiteral("/REQUEST=") + path});
    const QDate today = QDate::currentDate();

    EXPECT_EQ(v.Status(), NoConecto);
    EXPECT_EQ(v.w->alias->text(), QString());
    EXPECT_EQ(v.w->consignatario->text(), QString());
    EXPECT_EQ(v.w->cliente->text(), QString());
    // With no dates read, Desde shows 60 days before today and Hasta shows today.
    EXPECT_EQ(v.w->desde->Text(), Dia(today.addDays(-60)));
    EXPECT_EQ(v.w->hasta->Text(), Dia(today));
    // Subtracting 60 from the DateTimeConv value must give the same day as addDays(-60).
    EXPECT_EQ(v.w->FechaDesde(), DateTimeConv::FromQDate(today) - 60);
    EXPECT_EQ(v.w->FechaHasta(), DateTimeConv::FromQDate(today));
    EXPECT_EQ(v.w->Destino(), QString());
}

// Element names match whatever their letter case or namespace prefix, and the root may have any
// name.
TEST_F(RequestTest, NamesInOtherLetterCaseAndRootOfAnyName)
{
    const QString path = Escribir(
        QStringLiteral("mayus.xml"),
        "<pedido xmlns:p=\"urn:p\"><ALIAS>a1</ALIAS><p:consignatario>c1</p:consignatario>"
        "<cliente>k1</cliente><DESDE>20231231</DESDE><hasta>20240101</hasta>"
        "<directoriodestino>/d</directoriodestino></pedido>");
    Ventana v({QStringLiteral("/REQUEST=") + path});

    EXPECT_EQ(v.w->alias->text(), QStringLiteral("a1"));
    EXPECT_EQ(v.w->consignatario->text(), QStringLiteral("c1"));
    EXPECT_EQ(v.w->cliente->text(), QStringLiteral("k1"));
    EXPECT_EQ(v.w->desde->Text(), QStringLiteral("31/12/2023"));
    EXPECT_EQ(v.w->hasta->Text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(v.w->Destino(), QStringLiteral("/d"));
}

// Dates that do not read fall back to their defaults without a message.
struct Dates {
    const char* name;
    QString desde; // element text
    QString hasta;
    // An empty expectation stands for the default, computed from today in the test itself.
    QString desdeShown; // empty: the default
    QString hastaShown;
};

class RequestDatesTest : public VentanaTest, public ::testing::WithParamInterface<Dates> {};

TEST_P(RequestDatesTest, ReadOrFallBack)
{
    const QString path = Request(QStringLiteral("fechas.xml"),
                                 QStringLiteral("<Desde>%1</Desde><Hasta>%2</Hasta>")
                                     .arg(GetParam().desde, GetParam().hasta));
    MessageBoxSpy spy;
    Ventana v({QStringLiteral("/REQUEST=") + path});
    const QDate today = QDate::currentDate();
    // Defaults are computed as the window does: 60 days before today for desde, today for hasta.
    const QString desde = GetParam().desdeShown.isEmpty() ? Dia(today.addDays(-60)) : GetParam().desdeShown;
    const QString hasta = GetParam().hastaShown.isEmpty() ? Dia(today) : GetParam().hastaShown;

    EXPECT_EQ(v.w->desde->Text(), desde);
    EXPECT_EQ(v.w->hasta->Text(), hasta);
    // A date that does not read changes neither the status nor whether a message box appears.
    EXPECT_EQ(v.Status(), NoConecto);
    EXPECT_TRUE(spy.shown().isEmpty());
}

// Only eight digits naming a day the calendar has are read, after the blanks around them are
// trimmed. A non-leap-year day 29, month 13, the scale's day zero, dashes, words and short digit
// strings all fall back, each date on its own.
INSTANTIATE_TEST_SUITE_P(
    Values, RequestDatesTest,
    ::testing::Values(
        Dates{"BothRead", "20240229", "20241231", "29/02/2024", "31/12/2024"},
        Dates{"BlanksAroundAreTrimmed", "  20240102 ", "\n20240103\n", "02/01/2024", "03/01/2024"},
        Dates{"Empty", "", "", "", ""},
        Dates{"DayZeroOfTheScale", "18991230", "18991230", "", ""},
        Dates{"NoSuchDay", "20230229", "20241301", "", ""},
        Dates{"NotDigits", "2024-01-15", "hoy", "", ""},
        Dates{"YearAlone", "2024", "202401", "", ""},
        Dates{"OneReadsOneFallsBack", "20240110", "x", "10/01/2024", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The request's dates read as year, month and day whatever the locale; the date
// boxes show day, month and year with the locale's date separator.
struct Locale {
    const char* name;
    // Whatever order this format gives, the boxes stay day first, so only the separator is taken
    // from the settings.
    QString shortDateFormat;
    QChar separator;
};

class RequestLocaleTest : public VentanaTest, public ::testing::WithParamInterface<Locale> {};

TEST_P(RequestLocaleTest, DateBoxesUseTheLocaleSeparator)
{
    // The settings are changed before the window is built; the request's dates are still read as
    // yyyyMMdd.
    FormatSettings().ShortDateFormat = GetParam().shortDateFormat;
    FormatSettings().DateSeparator = GetParam().separator;
    const QString path = Request(QStringLiteral("sep.xml"),
                                 QStringLiteral("<Desde>20240115</Desde><Hasta>20240301</Hasta>"));
    Ventana v({QStringLiteral("/REQUEST=") + path});
    const QString sep(GetParam().separator);

    EXPECT_EQ(v.w->desde->Text(), QStringLiteral("15") + sep + QStringLiteral("01") + sep + QStringLiteral("2024"));
    EXPECT_EQ(v.w->hasta->Text(), QStringLiteral("01") + sep + QStringLiteral("03") + sep + QStringLiteral("2024"));
    EXPECT_EQ(v.w->FechaDesde(), DateTimeConv::FromQDate(QDate(2024, 1, 15)));
    EXPECT_EQ(v.w->FechaHasta(), DateTimeConv::FromQDate(QDate(2024, 3, 1)));
}

// Month-first and year-first formats are included to show that the format's order is not used.
INSTANTIATE_TEST_SUITE_P(
    Locales, RequestLocaleTest,
    ::testing::Values(Locale{"DayFirstSlash", "dd/MM/yyyy", u'/'},
                      Locale{"DayFirstHyphen", "dd/MM/yyyy", u'-'},
                      Locale{"DayFirstDot", "dd/MM/yyyy", u'.'},
                      Locale{"MonthFirstSlash", "MM/dd/yyyy", u'/'},
                      Locale{"YearFirstHyphen", "yyyy/MM/dd", u'-'}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
