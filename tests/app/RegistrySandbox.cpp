// Connecting makes the HTTP client read, and create when missing, its proxy
// settings in the registry; the window tests keep those writes in a directory of
// their own instead of the user's registry.
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RegistrySandbox : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TOLVANE_REGISTRY_DIR") && dir_.isValid())
            qputenv("TOLVANE_REGISTRY_DIR", dir_.path().toUtf8());
    }

private:
    QTemporaryDir dir_;
};

[[maybe_unused]] ::testing::Environment* const sandbox = ::testing::AddGlobalTestEnvironment(new RegistrySandbox);

} // namespace
