// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/study_text.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "study/encoding.h"
#include "testing/plain_study_reader.h"
#include "testing/row_name.h"
#include "testing/study_lines.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class StudyTextTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StudyTextTest, DecodesAndSplitsLines) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Lines(DecodeStudyLines(c.bytes)), c.lines);
}

// The plain reader that the fuzzer holds the fast one to must itself be right.
TEST_P(StudyTextTest, ThePlainReaderReadsTheSame) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ReadStudyLinesPlainly(c.bytes), c.lines);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, StudyTextTest,
    ::testing::Values(
        ReadCase{"empty_file_has_no_lines", "", {}},
        ReadCase{"crlf_ends_a_line", "T\r\nQ-a\r\n", {"T", "Q-a"}},
        ReadCase{"lone_cr_ends_a_line", "T\rQ-a\r", {"T", "Q-a"}},
        ReadCase{"lone_lf_ends_a_line", "T\nQ-a\n", {"T", "Q-a"}},
        ReadCase{"mixed_line_ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        ReadCase{"last_line_without_line_end", "T\r\nA-x", {"T", "A-x"}},
        ReadCase{"only_line_ends_are_empty_lines", "\r\n\r\n", {"", ""}},
        ReadCase{"lf_cr_is_two_line_ends", "a\n\rb", {"a", "", "b"}},
        ReadCase{"cr_cr_lf_is_two_line_ends", "a\r\r\nb", {"a", "", "b"}},
        ReadCase{"blank_lines_are_kept", "T\r\n\r\nQ-a", {"T", "", "Q-a"}},
        ReadCase{"utf8_kept", "\xC3\xA9t\xC3\xA9\n", {"\xC3\xA9t\xC3\xA9"}},
        ReadCase{"utf8_bom_dropped", "\xEF\xBB\xBFT\r\nQ-a", {"T", "Q-a"}},
        ReadCase{"utf8_bom_only", "\xEF\xBB\xBF", {}},
        // Found by fuzzing: a damaged file that says it is UTF-8 must not
        // pass its broken bytes on.
        ReadCase{"utf8_bom_with_invalid_bytes_replaces_them",
                 "\xEF\xBB\xBFQ-\x91x\r\n",
                 {"Q-\xEF\xBF\xBDx"}},
        ReadCase{"utf16_le_with_bom", "\xFF\xFET\0\r\0\n\0\xE9\0"s, {"T", "\xC3\xA9"}},
        ReadCase{"utf16_be_with_bom", "\xFE\xFF\0T\0\r\0\n\x20\x26"s, {"T", "\xE2\x80\xA6"}},
        ReadCase{"windows_1252_when_not_utf8",
                 "caf\xE9 10\x85 \x80",
                 {"caf\xC3\xA9 10\xE2\x80\xA6 \xE2\x82\xAC"}},
        // An editor that saved one line in the old code page spoils only that
        // line: "CAFÉ" in UTF-8 stays "CAFÉ", not "CAFÃ‰".
        ReadCase{"each_line_is_utf8_or_1252_by_itself",
                 "CAF\xC3\x89\r\nCAF\xC9\r\n\xC3\xA9\n\xE9",
                 {"CAF\xC3\x89", "CAF\xC3\x89", "\xC3\xA9", "\xC3\xA9"}},
        ReadCase{"bytes_1252_leaves_undefined_are_replaced",
                 "\x81\x8D\x8F\x90\x9D\x80",
                 {"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xE2\x82\xAC"}},
        ReadCase{"utf8_bom_replaces_a_cut_sequence_once",
                 "\xEF\xBB\xBF\xE2\x82\nok\n\xF0\x9F\x98"s,
                 {"\xEF\xBF\xBD", "ok", "\xEF\xBF\xBD"}},
        ReadCase{"overlong_utf8_is_not_utf8", "\xC0\xAF", {"\xC3\x80\xC2\xAF"}},
        ReadCase{"nul_bytes_are_kept", "a\0b\nc"s, {"a\0b"s, "c"}},
        ReadCase{"utf16_le_without_bom", "T\0\r\0\n\0Q\0-\0\xE9\0"s, {"T", "Q-\xC3\xA9"}},
        ReadCase{"utf16_be_without_bom", "\0T\0\r\0\n\0Q\0-\0\xE9"s, {"T", "Q-\xC3\xA9"}},
        ReadCase{"utf16_odd_byte_count_ends_in_a_replacement",
                 "\xFF\xFEQ\0-\0a\0\n"s,
                 {"Q-a\xEF\xBF\xBD"}},
        ReadCase{"only_line_ends_in_utf16", "\xFF\xFE\r\0\n\0\r\0\n\0"s, {"", ""}}),
    RowName());

// What the reading is told as: the same character set, lines and line ends
// that DecodeStudyLines reads.
struct DescribeCase {
    const char* name;
    std::string bytes;
    StudyEncoding encoding;
    long lines;
    std::array<long, 3> ends;  // CR LF, CR, LF
    std::vector<long> foreignLines = {};
};

class DescribeStudyTextTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeStudyTextTest, TellsHowTheFileIsRead) {
    const DescribeCase& c = GetParam();
    const StudyTextReading reading = DescribeStudyText(c.bytes);
    EXPECT_EQ(reading.encoding, c.encoding);
    EXPECT_EQ(reading.lines, c.lines);
    EXPECT_EQ((std::array{reading.crLfEnds, reading.crEnds, reading.lfEnds}), c.ends);
    EXPECT_EQ(reading.foreignLines, c.foreignLines);
    EXPECT_EQ(reading.lines, DecodeStudyLines(c.bytes).Count());
}

constexpr StudyEncoding kNoMark = StudyEncoding::Utf8OrWindows1252;

INSTANTIATE_TEST_SUITE_P(
    Table, DescribeStudyTextTest,
    ::testing::Values(
        DescribeCase{"empty_file", "", kNoMark, 0, {0, 0, 0}},
        DescribeCase{"ascii_with_crlf", "T\r\nQ-a\r\n", kNoMark, 2, {2, 0, 0}},
        DescribeCase{"mixed_line_ends_last_without_one", "a\r\nb\rc\nd", kNoMark, 4, {1, 1, 1}},
        DescribeCase{"lf_cr_is_two_ends", "a\n\rb", kNoMark, 3, {0, 1, 1}},
        DescribeCase{"cr_at_the_very_end", "a\r", kNoMark, 1, {0, 1, 0}},
        DescribeCase{
            "utf8_bom", "\xEF\xBB\xBFT\r\nQ-\xC3\xA9", StudyEncoding::Utf8WithBom, 2, {1, 0, 0}},
        DescribeCase{"utf8_bom_only", "\xEF\xBB\xBF", StudyEncoding::Utf8WithBom, 0, {0, 0, 0}},
        DescribeCase{"utf8_bom_with_a_damaged_line",
                     "\xEF\xBB\xBFT\nQ-\x91x\nA-y\n",
                     StudyEncoding::Utf8WithBom,
                     3,
                     {0, 0, 3},
                     {1}},
        DescribeCase{"one_windows_1252_line_among_utf8",
                     "CAF\xC3\x89\r\nCAF\xC9\r\n\xC3\xA9\n\xE9",
                     kNoMark,
                     4,
                     {2, 0, 1},
                     {1, 3}},
        DescribeCase{"utf16_le_with_bom",
                     "\xFF\xFET\0\r\0\n\0\xE9\0"s,
                     StudyEncoding::Utf16LeWithBom,
                     2,
                     {1, 0, 0}},
        DescribeCase{"utf16_be_with_bom",
                     "\xFE\xFF\0T\0\r\0\n\x20\x26"s,
                     StudyEncoding::Utf16BeWithBom,
                     2,
                     {1, 0, 0}},
        DescribeCase{"utf16_le_without_bom",
                     "T\0\r\0\n\0Q\0-\0\xE9\0"s,
                     StudyEncoding::Utf16Le,
                     2,
                     {1, 0, 0}},
        DescribeCase{
            "utf16_be_without_bom", "\0T\0\n\0Q\0\r"s, StudyEncoding::Utf16Be, 2, {0, 1, 1}},
        // A CR in the high byte of a UTF-16 unit is no line end.
        DescribeCase{"utf16_unit_with_a_cr_byte",
                     "\xFF\xFE\x0D\x01\n\0"s,
                     StudyEncoding::Utf16LeWithBom,
                     1,
                     {0, 0, 1}}),
    RowName());

TEST(IsValidUtf8Test, AcceptsOnlyWellFormedSequences) {
    EXPECT_TRUE(IsValidUtf8("plain ascii longer than eight bytes"));
    EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));   // U+1F600
    EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));   // U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xE0\x80\xAF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("abcdefgh\xE2\x82"));  // cut short at the end
    EXPECT_FALSE(IsValidUtf8("\x80"));              // a lone tail byte
}

TEST(ReadStudyFileTest, ReadsARegularFile) {
    TempFolder folder;
    WriteFile(folder / "x.qna", "MATHEMATICS:\r\nQ-How much is 1 + 1\r\nA-1+1 = 2\r\n");
    EXPECT_EQ(Lines(ReadStudyFile(folder / "x.qna")),
              (std::vector<std::string>{"MATHEMATICS:", "Q-How much is 1 + 1", "A-1+1 = 2"}));
}

TEST(ReadStudyFileTest, AnythingButARegularFileHasNoLines) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "folder.qna");
    ASSERT_EQ(::mkfifo((folder / "fifo.qna").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "missing", folder / "dangling.qna");

    EXPECT_TRUE(ReadStudyFile(folder / "folder.qna").Empty());
    EXPECT_TRUE(ReadStudyFile(folder / "fifo.qna").Empty());  // returns at once: no writer needed
    EXPECT_TRUE(ReadStudyFile(folder / "dangling.qna").Empty());
    EXPECT_TRUE(ReadStudyFile(folder / "missing.qna").Empty());
    EXPECT_TRUE(ReadStudyFile("/dev/zero").Empty());
}

TEST(ReadStudyFileTest, ATenMegabyteLineIsOneLine) {
    TempFolder folder;
    const std::string longLine = "Q-" + std::string(10 << 20, 'x');
    WriteFile(folder / "long.qna", "T\r\n" + longLine);
    const LineList lines = ReadStudyFile(folder / "long.qna");
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Line(1), longLine);
}

TEST(ReadStudyFileTest, AMillionLinesLoadWhole) {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) {
        text += i % 2 == 0 ? "Q-question\r\n" : "A-answer\r\n";
    }
    text += "A-last";
    const LineList lines = DecodeStudyLines(std::move(text));
    ASSERT_EQ(lines.Count(), 1'000'001);
    EXPECT_EQ(lines.Line(32'767), "A-answer");
    EXPECT_EQ(lines.Line(1'000'000), "A-last");
}

}  // namespace

}  // namespace larkspan
