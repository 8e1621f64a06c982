/*
 * Checks the SQL that StockSql builds as a list of lines, compared line by line. Covered are the
 * stock query with its period, optional filters and fixed conditions, the two allocation sums and
 * the container lookup for one entry, and the text a number takes inside a statement. The quoted
 * arguments are passed already quoted, and the statements embed them as given.
 */
#include "app/StockSql.h"

#include <gtest/gtest.h>

namespace {

// These literals carry their own quotes; the expected lines show them pasted right after the
// comparison operator.
const QString From = u"'2026-02-02 00:00:00'"_qs;
const QString To = u"'2026-03-03 00:00:00'"_qs;
const QString T = u"'T'"_qs;

TEST(StockQueryTest, WithoutFiltersHasSevenLines)
{
    EXPECT_EQ(StockSql::StockQuery(From, To, QString(), QString(), T),
              QStringList({u"select * from carga001"_qs, u"where fecha>'2026-02-02 00:00:00'"_qs,
                           u"and fecha<='2026-03-03 00:00:00'"_qs, u"and activo=0"_qs, u"and saldo>0"_qs,
                           u"and numerado='T'"_qs, u"order by movimiento"_qs}));
}

// Each filter adds one line at index 3, right after the two period lines, with consignatario
// before cliente. The four fixed lines then follow, so the size is seven plus the number of
// filters. A doubled apostrophe in a filter passes through untouched.
TEST(StockQueryTest, FiltersComeAfterThePeriodInTheirOrder)
{
    struct Case {
        QString consignatario, cliente;
        QStringList extra;
    };
    const Case cases[] = {
        {u"'D''Amico Hnos'"_qs, QString(), {u"and consignatario='D''Amico Hnos'"_qs}},
        {QString(), u"'Vinos Cuyo'"_qs, {u"and cliente='Vinos Cuyo'"_qs}},
        {u"'A'"_qs, u"'B'"_qs, {u"and consignatario='A'"_qs, u"and cliente='B'"_qs}},
    };
    for (const Case& c : cases) {
        const QStringList sql = StockSql::StockQuery(From, To, c.consignatario, c.cliente, T);
        ASSERT_EQ(sql.size(), 7 + c.extra.size());
        EXPECT_EQ(sql.mid(3, c.extra.size()), c.extra);
        EXPECT_EQ(sql.mid(3 + c.extra.size()),
                  QStringList({u"and activo=0"_qs, u"and saldo>0"_qs, u"and numerado='T'"_qs, u"order by movimiento"_qs}));
    }
}

// Both sum queries write "sum(" with no blank. They differ in the names of their key, year and
// status columns.
TEST(EntryStatementsTest, AllocationSumsWithoutBlankBeforeParenthesis)
{
    EXPECT_EQ(StockSql::Carga010Query(1005, 2026),
              QStringList({u"select sum(peso), sum(cantidad) from carga010"_qs, u"where movimiento=1005"_qs,
                           u"and ano_mov_ent=2026"_qs, u"and activa=0"_qs}));
    EXPECT_EQ(StockSql::Carga012Query(1005, 2026),
              QStringList({u"select sum(peso), sum(cantidad) from carga012"_qs, u"where entrada=1005"_qs,
                           u"and ano_ent=2026"_qs, u"and activo=0"_qs}));
}

TEST(EntryStatementsTest, ContainersOfAnEntry)
{
    EXPECT_EQ(StockSql::ContenedoresQuery(7, 0),
              QStringList({u"select c.numero from carga034 c, C0000042 mc"_qs, u"where mc.movimiento=7"_qs,
                           u"and mc.ano_mov=0"_qs, u"and mc.contenedor=c.codigo"_qs, u"group by c.numero"_qs}));
}

// Each value is also checked at the end of the second line of Carga010Query, so the entry number
// reaches the SQL in the same form. Negative zero prints as 0, and 2/3 keeps fifteen significant
// digits.
TEST(EntryStatementsTest, EntryNumberTextUsesPointAndTheGeneralForm)
{
    const std::pair<double, const char*> cases[] = {
        {1005, "1005"}, {0, "0"}, {-3, "-3"}, {1.5, "1.5"}, {0.1, "0.1"},
        {123456789012345.0, "123456789012345"}, {999999999999999.0, "999999999999999"},
        {-0.0, "0"}, {2.0 / 3.0, "0.666666666666667"}, {1005.25, "1005.25"},
        // past 15 digits, or below 0.0001, the exponent form: "E", no "+", no leading zeros
        {1e15, "1E15"}, {-2.5e20, "-2.5E20"}, {1e-5, "1E-5"}, {0.0001, "0.0001"}, {1.25e-100, "1.25E-100"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(StockSql::NumberText(value), QString::fromLatin1(expected)) << expected;
        EXPECT_TRUE(StockSql::Carga010Query(value, 1)[1].endsWith(QString::fromLatin1(expected)));
    }
}

} // namespace
