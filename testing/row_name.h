// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <ostream>
#include <string>
#include <string_view>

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

// A row of a table: anything with a name.
template <typename Row>
concept NamedRow = requires(const Row& row) {
    std::string_view(row.name);
};

// Prints a failing row by its name instead of as the bytes of its members.
// GoogleTest looks for PrintTo only in a row's own namespace: this one is
// where a row shared by several test files is found...
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// ...and every test file keeps its own rows in an unnamed namespace inside
// this one, which is the unnamed namespace this header opens in each of
// them.
namespace {

using larkspan::PrintTo;

}  // namespace

}  // namespace larkspan
