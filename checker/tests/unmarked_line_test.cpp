// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Lines after the title that start with no marker, as people write them:
// what the checker says they were meant to be.

#include <gtest/gtest.h>

#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

class UnmarkedLineTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UnmarkedLineTest, SaysWhatTheLineWasMeantToBe) {
    ExpectFindings(GetParam());
}

const std::string kNothingNew = ": this step shows nothing new";

// What the checker says of a line 3 that starts with `written` where it
// should start with `marker`, and how to write it instead.
std::string Foreign(std::string_view written, std::string_view marker, std::string_view instead) {
    return "s.qna:3:1: warning: the line starts with \"" + std::string(written) +
           "\", where Larkspan needs \"" + std::string(marker) +
           "\" as the line's first two characters" + kNothingNew + "; write \"" +
           std::string(instead) + "\" [foreign-marker]";
}

std::string Invisible(long column, std::string_view which, std::string_view marker) {
    return "s.qna:3:" + std::to_string(column) + ": warning: the line starts with " +
           std::string(which) + " before \"" + std::string(marker) + "\"" + kNothingNew +
           "; delete it [invisible-before-marker]";
}

const std::string kNoMarker =
    "s.qna:3: warning: the line does not start with \"Q-\", \"A-\" or "
    "\"P-\": this step shows nothing new [no-marker]";

INSTANTIATE_TEST_SUITE_P(
    Table, UnmarkedLineTest,
    ::testing::Values(
        // Invisible characters before a marker.
        CheckCase{"a_byte_order_mark_where_two_files_were_joined",
                  "T\r\nQ-q\r\n\xEF\xBB\xBFQ-second\r\n",
                  {"s.qna:3:1: warning: the line starts with a byte order mark (U+FEFF) before "
                   "\"Q-\", as where two files were joined into one (copy /b a+b)" +
                   kNothingNew + "; delete it [invisible-before-marker]"}},
        CheckCase{"the_title_of_a_second_file_joined_on",
                  "BIOLOGY:\r\nQ-q\r\n\xEF\xBB\xBF"
                  "CHEMISTRY:\r\nQ-r\r\n",
                  {"s.qna:3:1: warning: the line does not start with \"Q-\", \"A-\" or \"P-\"" +
                   kNothingNew +
                   "; it starts with a byte order mark (U+FEFF), as where two files were joined "
                   "into one (copy /b a+b) [no-marker]"}},
        CheckCase{"a_right_to_left_mark",
                  "T\nQ-q\n\xE2\x80\x8FQ-x\n",
                  {Invisible(1, "a right-to-left mark (U+200F)", "Q-")}},
        CheckCase{"a_no_break_space",
                  "T\nQ-q\n\xC2\xA0"
                  "A-x\n",
                  {Invisible(1, "a no-break space (U+00A0)", "A-")}},
        CheckCase{"an_ideographic_space",
                  "T\nQ-q\n\xE3\x80\x80Q-x\n",
                  {Invisible(1, "an ideographic space (U+3000)", "Q-")}},
        CheckCase{"a_zero_width_space",
                  "T\nQ-q\n\xE2\x80\x8BP-x.jpg\n",
                  {Invisible(1, "a zero-width space (U+200B)", "P-")}},
        CheckCase{"a_blank_and_then_a_no_break_space",
                  "T\nQ-q\n \xC2\xA0Q-x\n",
                  {Invisible(2, "a no-break space (U+00A0)", "Q-")}},
        // Other people's markers.
        CheckCase{"a_colon_for_a_hyphen",
                  "T\nQ-q\nQ: How much is 1 + 1\n",
                  {Foreign("Q:", "Q-", "Q-How much is 1 + 1")}},
        CheckCase{"a_blank_before_the_hyphen",
                  "T\nQ-q\nQ - How much\n",
                  {Foreign("Q -", "Q-", "Q-How much")}},
        CheckCase{"an_en_dash_from_a_word_processor",
                  "T\nQ-q\nQ\xE2\x80\x93How much\n",
                  {Foreign("Q\xE2\x80\x93", "Q-", "Q-How much")}},
        CheckCase{"a_full_width_letter",
                  "T\nQ-q\n\xEF\xBC\xB1-How much\n",
                  {Foreign("\xEF\xBC\xB1-", "Q-", "Q-How much")}},
        CheckCase{"the_word_question",
                  "T\nQ-q\nQuestion: How much\n",
                  {Foreign("Question:", "Q-", "Q-How much")}},
        CheckCase{"the_word_answer_in_lower_case",
                  "T\nQ-q\nanswer - two\n",
                  {Foreign("answer -", "A-", "A-two")}},
        CheckCase{
            "a_numbered_list", "T\nQ-q\n1. Q-How much\n", {Foreign("1. Q-", "Q-", "Q-How much")}},
        CheckCase{"a_numbered_list_without_a_blank",
                  "T\nQ-q\n1.Q-How much\n",
                  {Foreign("1.Q-", "Q-", "Q-How much")}},
        CheckCase{"a_markdown_heading",
                  "T\nQ-q\n## Q- How much\n",
                  {Foreign("## Q-", "Q-", "Q-How much")}},
        CheckCase{"an_en_dash_for_a_list_mark",
                  "T\nQ-q\n\xE2\x80\x93 Q-How much\n",
                  {Foreign("\xE2\x80\x93 Q-", "Q-", "Q-How much")}},
        CheckCase{"a_small_square_for_a_list_mark",
                  "T\nQ-q\n\xE2\x96\xAA A-two\n",
                  {Foreign("\xE2\x96\xAA A-", "A-", "A-two")}},
        CheckCase{"a_number_after_the_letter",
                  "T\nQ-q\nQ1- How much\n",
                  {Foreign("Q1-", "Q-", "Q-How much")}},
        CheckCase{"the_hebrew_maqaf_for_a_hyphen",
                  "T\nQ-q\nQ\xD6\xBE\xD7\x9E\xD7\x94\n",
                  {Foreign("Q\xD6\xBE", "Q-", "Q-\xD7\x9E\xD7\x94")}},
        CheckCase{"a_markdown_picture",
                  "T\nQ-q\n![The heart](pictures/heart.jpg)\n",
                  {Foreign("![The heart](", "P-", "P-pictures/heart.jpg")}},
        // Written as suggested, the line must show its text whole: the
        // step would take "A-" out of "Which is A-positive".
        CheckCase{"a_suggested_line_keeps_a_marker_in_its_text",
                  "T\nQ-q\nQ: Which is A-positive\n",
                  {Foreign("Q:", "Q-", "Q-Which is AA--positive")}},
        CheckCase{
            "markdown_bold", "T\nQ-q\n**Q-**How much\n", {Foreign("**Q-**", "Q-", "Q-How much")}},
        CheckCase{
            "a_markdown_list", "T\nQ-q\n- Q-How much\n", {Foreign("- Q-", "Q-", "Q-How much")}},
        CheckCase{"a_bold_colon_in_a_list",
                  "T\nQ-q\n* **A:** two\n",
                  {Foreign("* **A:**", "A-", "A-two")}},
        CheckCase{"a_lower_case_marker_after_a_blank",
                  "T\nQ-q\n  p-x.jpg\n",
                  {"s.qna:3:3: warning: the line starts with \"p-\", where Larkspan needs \"P-\" "
                   "as the line's first two characters" +
                   kNothingNew + "; write \"P-x.jpg\" [foreign-marker]"}},
        // Words that only begin like markers.
        CheckCase{"a_word_that_starts_with_q", "T\nQ-q\nQuiz tomorrow: all of it\n", {kNoMarker}},
        CheckCase{"a_word_that_starts_with_a", "T\nQ-q\nApple - a fruit\n", {kNoMarker}},
        CheckCase{"answer_as_a_word", "T\nQ-q\nAnswer these in order\n", {kNoMarker}}),
    RowName());

}  // namespace

}  // namespace larkspan
