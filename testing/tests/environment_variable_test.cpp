// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "testing/environment_variable.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace larkspan {

namespace {

constexpr const char* kName = "LARKSPAN_TEST_VARIABLE";

std::string ValueOf(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST(EnvironmentVariableTest, IsAsItWasOnceTheSettingGoes) {
    ::unsetenv(kName);
    {
        const EnvironmentVariable set(kName, "first");
        EXPECT_EQ(ValueOf(kName), "first");
        {
            const EnvironmentVariable unset(kName, nullptr);
            EXPECT_EQ(ValueOf(kName), "(unset)");
        }
        EXPECT_EQ(ValueOf(kName), "first");
        {
            const EnvironmentVariable empty(kName, "");
            EXPECT_EQ(ValueOf(kName), "");
        }
        EXPECT_EQ(ValueOf(kName), "first");
    }
    EXPECT_EQ(ValueOf(kName), "(unset)");
}

}  // namespace

}  // namespace larkspan
