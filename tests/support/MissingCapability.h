#pragma once
// A test that cannot run here for want of something outside it (mount rights,
// fixture files) is skipped on a developer's machine. Where the suite is run as
// the project's check (scripts/test sets TOLVANE_TEST_STRICT; CI services set
// CI) a skip would hide a test that never ran, so it fails instead.
#include <QtGlobal>
#include <gtest/gtest.h>

inline bool EveryTestMustRun()
{
    return qEnvironmentVariableIsSet("TOLVANE_TEST_STRICT") || qEnvironmentVariableIsSet("CI");
}

// Skips the test, or fails it where every test must run; returns from the test
// body or SetUp either way.
#define SKIP_FOR_MISSING_CAPABILITY(reason) \
    do { \
        if (EveryTestMustRun()) \
            FAIL() << (reason); \
        GTEST_SKIP() << (reason); \
    } while (false)
