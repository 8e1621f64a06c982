// What every test of the window needs before the first one runs: a registry of
// its own, since connecting makes the HTTP client read, and create when missing,
// its proxy settings there; and the fixture warehouse's ODBC registration, which
// unixODBC reads once per process, at the first connection any test makes.
#include "WarehouseFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TestSandbox : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TOLVANE_REGISTRY_DIR") && dir_.isValid())
            qputenv("TOLVANE_REGISTRY_DIR", dir_.path().toUtf8());
        WarehouseFixture& warehouse = SharedWarehouse(Engine::Sqlite);
        if (warehouse.Ready())
            warehouse.ApplyToThisProcess();
    }

private:
    QTemporaryDir dir_;
};

[[maybe_unused]] ::testing::Environment* const sandbox = ::testing::AddGlobalTestEnvironment(new TestSandbox);

} // namespace
