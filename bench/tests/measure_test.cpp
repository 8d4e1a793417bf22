// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "bench/measure.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

struct MedianCase {
    const char* name;
    std::vector<double> runs;
    double median;  // NaN: the figure has none
};

class MedianTest : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianTest, IsTheMiddleRunOrNoneAtAll) {
    const MedianCase& c = GetParam();
    const double median = Median(c.runs);
    if (std::isnan(c.median)) {
        EXPECT_TRUE(std::isnan(median)) << median;
    } else {
        EXPECT_EQ(median, c.median);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MedianTest,
    ::testing::Values(MedianCase{"odd_count", {5, 1, 3}, 3},
                      MedianCase{"even_count", {4, 1, 3, 2}, 2.5}, MedianCase{"no_runs", {}, NAN},
                      MedianCase{"a_failed_run_spoils_the_figure", {2, NAN, 1}, NAN},
                      // As many as a figure takes: enough for std::sort to leave its
                      // insertion sort behind.
                      MedianCase{"a_failed_run_among_many",
                                 {9,  3, 14, 1,  20, 7,  12, 5,  18, 2, NAN,
                                  16, 4, 11, 19, 6,  13, 8,  17, 10, 15},
                                 NAN}),
    RowName());

}  // namespace

}  // namespace larkspan
