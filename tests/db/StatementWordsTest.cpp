// The words the query object reads in its own SQL text: the table that a command
// changes (for its version stamp) and where a count text is cut.
#include "db/SqlText.h"

#include <gtest/gtest.h>

namespace {

// A DELETE without FROM, or an INSERT without INTO, names its table in the second
// word; stamping the third word would leave the real table's readers with stale
// data counted as current.
TEST(StatementWordsTest, TableOfDeleteAndInsertWithOrWithoutTheirSecondKeyword)
{
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"delete t1 where a = 1", "T1"},
        {"DELETE stock", "STOCK"},
        {"delete from stock", "STOCK"},
        {"delete\tFrom\r\nstock where id = 1", "STOCK"},
        {"delete from", ""},
        {"delete", ""},
        {"delete fromage where a = 1", "FROMAGE"},
        {"insert t2 values (1)", "T2"},
        {"insert t2(a) values (1)", "T2(A)"},
        {"insert into t2 values (1)", "T2"},
        {"INSERT   INTO\tt2 (a) values (1)", "T2"},
        {"insert into", ""},
        {"insert", ""},
        {"insert intox values (1)", "INTOX"},
        {"update into set a = 1", "INTO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::ChangedTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

// Only the word ORDER (start or blank before, blank after) ends a count text; a
// name holding its letters does not.
TEST(StatementWordsTest, CountTextIsCutOnlyAtTheWordOrder)
{
    const struct {
        QStringList sql;
        const char* count;
    } cases[] = {
        {{"select * from orders"}, "select count(*)  from orders "},
        {{"select * from t where border = 1"}, "select count(*)  from t where border = 1 "},
        {{"select * from t where reorder_level > 2"}, "select count(*)  from t where reorder_level > 2 "},
        {{"select * from t", "where ordered = 1", "order by a"}, "select count(*)  from t where ordered = 1 "},
        {{"select * from t", "order by a"}, "select count(*)  from t "},
        {{"select * from t Order By a"}, "select count(*)  from t "},
        {{"select * from t", "order", "by a"}, "select count(*)  from t "},
        {{"select * from t where a = 'x order y'"}, "select count(*)  from t where a = 'x "},
        {{"select * from t where a = 'order'"}, "select count(*)  from t where a = 'order' "},
        {{"select * from t order\tby a"}, "select count(*)  from t order\tby a "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlText::CountStatement(c.sql, SqlOuterLevel::Engine::Other), QString::fromUtf8(c.count)) << c.sql.join('|').toStdString();
}

} // namespace
