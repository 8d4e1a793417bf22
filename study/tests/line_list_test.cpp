// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/line_list.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "study/study_text.h"
#include "testing/row_name.h"
#include "testing/study_lines.h"

namespace larkspan {

namespace {

using namespace std::string_literals;

// Lines of every length the compact index treats apart: empty, short,
// either side of the one-byte limit, and long; some of them Windows-1252.
struct Sample {
    std::string file;
    std::vector<std::string> lines;  // as UTF-8
};

Sample MixedSample() {
    std::mt19937 random(8);
    const std::size_t lengths[] = {0, 1, 17, 253, 254, 255, 256, 4000, 70000};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(lengths) - 1);
    Sample sample;
    for (int i = 0; i < 700; ++i) {
        std::string line(lengths[pick(random)], static_cast<char>('a' + i % 26));
        std::string decoded = line;
        if (i % 7 == 3 && !line.empty()) {
            line[0] = '\xC9';  // É in Windows-1252
            decoded = "\xC3\x89" + line.substr(1);
        }
        sample.file += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        sample.lines.push_back(decoded);
    }
    return sample;
}

TEST(LineListTest, EveryWayToReachALineGivesTheSameText) {
    const Sample sample = MixedSample();
    LineList list = DecodeStudyLines(sample.file);
    ASSERT_EQ(Lines(list), sample.lines);

    const long count = list.Count();
    for (long i = 0; i < count; ++i) {  // forward, as stepping goes
        list.SetListIndex(i);
        ASSERT_EQ(list.Text(), sample.lines[static_cast<std::size_t>(i)]) << i;
    }
    for (long i = count - 1; i >= 0; --i) {  // back, as "<<" goes
        list.SetListIndex(i);
        ASSERT_EQ(list.Text(), sample.lines[static_cast<std::size_t>(i)]) << i;
    }
    std::mt19937 random(1);
    std::uniform_int_distribution<long> anywhere(0, count - 1);
    for (int n = 0; n < 500; ++n) {
        const long i = anywhere(random);
        list.SetListIndex(i);
        ASSERT_EQ(list.Text(), sample.lines[static_cast<std::size_t>(i)]) << i;
        ASSERT_EQ(list.Line(i), sample.lines[static_cast<std::size_t>(i)]) << i;
    }
}

// Empty lines appended at once are as many appended one by one: from the
// start of a block of 64 lines and from within one, across many blocks,
// between lines kept.
TEST(LineListTest, EmptyLinesAppendedAtOnceAreThoseAppendedOneByOne) {
    LineList atOnce;
    LineList oneByOne;
    std::vector<std::string> expected;
    // So many empty lines, then a line kept or none: the runs start at
    // lines 0, 64, 128, 199, 200, 400, 401 and 464.
    const std::pair<std::size_t, bool> steps[] = {{64, false},  {63, true}, {70, true}, {0, true},
                                                  {200, false}, {0, true},  {62, true}, {3, true}};
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        const auto [empty, keep] = steps[step];
        atOnce.AppendEmpty(empty);
        for (std::size_t i = 0; i < empty; ++i) {
            oneByOne.Append("");
            expected.emplace_back();
        }
        if (keep) {
            const std::string kept =
                step % 2 == 0 ? std::string(300, 'k') : "kept " + std::to_string(step);
            atOnce.Append(kept);
            oneByOne.Append(kept);
            expected.push_back(kept);
        }
    }
    EXPECT_EQ(Lines(atOnce), expected);
    EXPECT_EQ(Lines(oneByOne), expected);
    for (long i = atOnce.Count() - 1; i >= 0; --i) {  // from anywhere, as a step back goes
        atOnce.SetListIndex(i);
        ASSERT_EQ(atOnce.Text(), expected[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(LineListTest, AppendingKeepsTheLinesBeforeAndConvertsNothingTwice) {
    const Sample sample = MixedSample();
    LineList list;
    list.Append("title");
    list.AppendAll(DecodeStudyLines(sample.file));
    std::vector<std::string> expected = {"title"};
    expected.insert(expected.end(), sample.lines.begin(), sample.lines.end());
    EXPECT_EQ(Lines(list), expected);

    list.SetListIndex(4);  // a Windows-1252 line of the sample, now UTF-8
    EXPECT_EQ(list.Text(), sample.lines[3]);
}

// Lines appended after a file's lines keep every byte, whatever the file's
// last line end was.
struct LastLineCase {
    const char* name;
    const char* file;
};

class AppendAfterFileTest : public ::testing::TestWithParam<LastLineCase> {};

TEST_P(AppendAfterFileTest, KeepsEveryByte) {
    LineList lines = DecodeStudyLines(GetParam().file);
    lines.Append("\nx");
    lines.Append("y\r");
    lines.Append("");
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"T", "Q-a", "\nx", "y\r", ""}));
}

INSTANTIATE_TEST_SUITE_P(Table, AppendAfterFileTest,
                         ::testing::Values(LastLineCase{"no_line_end", "T\nQ-a"},
                                           LastLineCase{"cr", "T\nQ-a\r"},
                                           LastLineCase{"cr_lf", "T\nQ-a\r\n"},
                                           LastLineCase{"lf", "T\nQ-a\n"}),
                         RowName());

TEST(LineListTest, ClearGivesTheMemoryBack) {
    LineList list = DecodeStudyLines(MixedSample().file);
    list.SetListIndex(3);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(list.MemoryUsed(), LineList().MemoryUsed());
}

// Whatever a file holds, its lines must not cost more than twice its size:
// a study near the size limit must still fit in memory beside the program.
struct MemoryCase {
    const char* name;
    std::string (*make)();  // each file is some megabytes: made when its row runs
};

class LineListMemoryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(LineListMemoryTest, HoldsAnyFileInTwiceItsSize) {
    const std::string file = GetParam().make();
    const LineList list = DecodeStudyLines(file);
    EXPECT_LE(list.MemoryUsed(), 2 * file.size())
        << list.MemoryUsed() << " bytes held for " << file.size() << " of file, " << list.Count()
        << " lines";
}

std::string Repeat(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(5);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

constexpr std::size_t kSize = 4 << 20;

INSTANTIATE_TEST_SUITE_P(
    Table, LineListMemoryTest,
    ::testing::Values(
        MemoryCase{"only_lf", [] { return Repeat("\n", kSize); }},
        MemoryCase{"only_cr", [] { return Repeat("\r", kSize); }},
        MemoryCase{"only_crlf", [] { return Repeat("\r\n", kSize); }},
        MemoryCase{"one_letter_lines", [] { return Repeat("a\n", kSize); }},
        MemoryCase{"random_bytes", [] { return RandomBytes(kSize); }},
        // Each of these takes three bytes in UTF-8.
        MemoryCase{"windows_1252_euro_signs", [] { return Repeat("\x80\x80\x80\x80\n", kSize); }},
        MemoryCase{"lines_just_over_the_short_length",
                   [] { return Repeat(std::string(255, 'x') + "\n", kSize); }},
        MemoryCase{"utf16_cjk_lines", [] { return "\xFF\xFE"s + Repeat("\x2D\x4E\n\0"s, kSize); }},
        MemoryCase{"utf16_long_cjk_lines",
                   [] { return "\xFF\xFE"s + Repeat(Repeat("\x2D\x4E", 170) + "\n\0"s, kSize); }},
        MemoryCase{"one_long_line", [] { return std::string(kSize, 'q'); }},
        MemoryCase{"typical_study",
                   [] { return Repeat("Q-What is the capital of France\r\nA-Paris\r\n", kSize); }}),
    RowName());

}  // namespace

}  // namespace larkspan
