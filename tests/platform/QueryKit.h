#pragma once
// A connection of each kind (ADO, dbExpress, FireDAC) on the test data sources,
// set up the way the database layer sets it up, and queries made on it; and a
// fixture that runs a test once for every engine and kind.
#include "platform/AdoDb.h"
#include "platform/DbExpress.h"
#include "platform/FireDac.h"
#include "tests/platform/OdbcTestSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

enum class Kind { Ado, DbExpress, FireDac };

QString KindName(Kind kind);

struct Kit {
    std::unique_ptr<TOdbcConnectionBase> connection;
    Kind kind;

    Kit(Kind k, Engine engine);
    std::unique_ptr<TOdbcDataSet> Query(const QString& sql = QString());
};

using KitParam = std::tuple<Engine, Kind>;

class KitTest : public ::testing::TestWithParam<KitParam> {
protected:
    Engine engine() const { return std::get<0>(GetParam()); }
    Kind kind() const { return std::get<1>(GetParam()); }
    // Tables of one test, named after it so that parameters never share one.
    QString Table(const char* base) const;

    // Connects (after setting "." and "/" as the separators, dd/MM/yyyy as the
    // date format); skips without the engine.
    void SetUp() override;
    void Run(const QStringList& statements);
    // A new table of the columns ("name type") after a column k: one row of the
    // literals (k = 1), one of NULLs (k = 2), opened in that order.
    std::unique_ptr<TOdbcDataSet> OpenValuesAndNulls(const char* base, const QStringList& columns,
                                                     const QStringList& literals);

    std::unique_ptr<Kit> kit;
};

// Each engine given, with every kind, named like "MariaDBFireDac".
#define INSTANTIATE_FOR_KITS_ON(suite, ...)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Drivers, suite,                                                                \
                             ::testing::Combine(::testing::Values(__VA_ARGS__),                             \
                                                ::testing::Values(Kind::Ado, Kind::DbExpress, Kind::FireDac)), \
                             KitParamName)
// Every engine with every kind.
#define INSTANTIATE_FOR_EVERY_KIT(suite) INSTANTIATE_FOR_KITS_ON(suite, Engine::SQLite, Engine::MariaDB)

std::string KitParamName(const ::testing::TestParamInfo<KitParam>& info);
