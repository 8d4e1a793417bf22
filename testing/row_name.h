// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include <gtest/gtest.h>

namespace larkspan {

// Names each row of a parameterised test by the row's `name`, so that a
// failure says which case failed:
//   INSTANTIATE_TEST_SUITE_P(Table, SomeTest, ::testing::ValuesIn(kRows), RowName());
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace larkspan
