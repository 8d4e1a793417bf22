// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/tests/check_fixture.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

class StudyCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StudyCheckTest, FindsWhatTheUserWillMeet) {
    ExpectFindings(GetParam());
}

using namespace std::string_literals;

const std::string kNoQuestions =
    "stepping shows \"There are no questions in the current study. Please load a study\"";
const std::string kNotice =
    ": the step cannot show it, and shows the notice that the picture is not available";

// The same text in UTF-16 LE with its byte order mark.
std::string Utf16Le(std::string_view ascii) {
    std::string wide = "\xFF\xFE";
    for (const char c : ascii) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StudyCheckTest,
    ::testing::Values(
        CheckCase{"clean_study_prints_nothing",
                  "T\r\nQ-q\r\nA-a\r\nA-b\r\nP-pictures/ok.jpg\r\n",
                  {},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420");
                  }},
        // The fixture study with one of each problem, each on its own line.
        CheckCase{
            .name = "one_of_each_problem_on_its_line",
            .findings =
                {"s.qna:3: warning: blank line: this step shows nothing new [blank-line]",
                 "s.qna:4:1: warning: \"q-\" is no marker, only \"Q-\" is: this step shows "
                 "nothing new [lower-case-marker]",
                 "s.qna:5:7: warning: \"Q-\" and \"A-\" further on in the line are removed: "
                 "shown as \"TWO OR THREE\" [marker-removed]",
                 "s.qna:6: error: no picture at \"{lib}/pictures/missing.jpg\"" + kNotice +
                     " [picture-missing]",
                 "s.qna:7: note: the picture is 400 x 600 pixels and is stretched to the "
                 "picture box, about 1.5 times as wide as high: it looks 2.3 times as wide as "
                 "it is [picture-stretched]",
                 "s.qna:8: warning: the answer is too long to show in full: the text area "
                 "shows the first 9980 of its 9981 characters, then \"\xE2\x80\xA6\" "
                 "[card-too-long]",
                 "s.qna:9: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                 "this step shows nothing new [no-marker]",
                 "s.qna:10:2: warning: the line starts with a blank before \"Q-\": this step "
                 "shows nothing new [blank-before-marker]"},
            .layOut =
                [](const CheckFixture& f) {
                    Picture(f.library / "pictures" / "tall.jpg", "Shown 400x600");
                },
            .makeStudy =
                [] {
                    return "TITLE\r\n"
                           "Q-What is 1 + 1\r\n"
                           "\r\n"
                           "q-lower case\r\n"
                           "A-two A-or Q-three\r\n"
                           "P-pictures/missing.jpg\r\n"
                           "P-pictures/tall.jpg\r\n"
                           "A-" +
                           std::string(9981, 'x') +
                           "\r\n"
                           "just text\r\n"
                           " Q-indented\r\n";
                }},
        CheckCase{"blank_lines_of_spaces_and_tabs",
                  "T\nQ-q\n \t\n",
                  {"s.qna:3: warning: blank line: this step shows nothing new [blank-line]"}},
        // Each line end ends one line, as the program reads them.
        CheckCase{"line_numbers_count_cr_lf_cr_and_lf_alike",
                  "T\r\nQ-q\rx\ny\r\nz",
                  {"s.qna:3: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new [no-marker]",
                   "s.qna:4: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new [no-marker]",
                   "s.qna:5: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new [no-marker]"}},
        CheckCase{"a_marker_further_on_in_a_question",
                  "T\nQ-Which is A-positive\n",
                  {"s.qna:2:12: warning: \"A-\" further on in the line is removed: shown as "
                   "\"WHICH IS POSITIVE\" [marker-removed]"}},
        // The column counts characters, not bytes.
        CheckCase{"a_column_counts_characters",
                  "T\nQ-caf\xC3\xA9 na\xC3\xAFve A-x\n",
                  {"s.qna:2:14: warning: \"A-\" further on in the line is removed: shown as "
                   "\"CAF\xC3\x89 NA\xC3\x8FVE X\" [marker-removed]"}},
        CheckCase{"the_quote_is_cut_short",
                  "T\nQ-" + Repeated("word P-", 20) + "\n",
                  {"s.qna:2:8: warning: \"P-\" further on in the line is removed: shown as \"" +
                   Repeated("WORD ", 12) + "\xE2\x80\xA6\" [marker-removed]"}},
        CheckCase{"control_characters_are_not_passed_to_the_terminal",
                  "T\nQ-x\x1B[2Jy A-\x7F\tz\0!\n"s,
                  {"s.qna:2:10: warning: \"A-\" further on in the line is removed: shown as "
                   "\"X\xEF\xBF\xBD[2JY \xEF\xBF\xBD\tZ\xEF\xBF\xBD!\" [marker-removed]",
                   "s.qna:2:4: warning: the question holds 3 control characters, the first "
                   "U+001B (escape), which the window shows as a box: shown as "
                   "\"X\xE2\x90\x9B[2JY \xE2\x90\xA1\tZ\xE2\x90\x80!\", where \xE2\x90\x9B "
                   "stands for it [control-character]"}},
        CheckCase{"an_empty_question_and_answer",
                  "T\nQ-\nA- \n",
                  {"s.qna:2: warning: the question is empty: its card shows only the heading "
                   "[empty-card]",
                   "s.qna:3: warning: the answer is empty: its card shows only the heading "
                   "[empty-card]"}},
        CheckCase{.name = "a_question_of_exactly_as_much_as_is_shown",
                  .findings = {},
                  .makeStudy = [] { return "T\nQ-" + std::string(9978, 'x') + "\n"; }},
        CheckCase{.name = "a_question_of_one_character_more",
                  .findings = {"s.qna:2: warning: the question is too long to show in full: the "
                               "text area shows the first 9978 of its 9979 characters, then "
                               "\"\xE2\x80\xA6\" [card-too-long]"},
                  .makeStudy = [] { return "T\nQ-" + std::string(9979, 'x') + "\n"; }},
        // Qt counts UTF-16 units: a character beyond U+FFFF takes two.
        CheckCase{.name = "characters_beyond_the_basic_plane_count_twice",
                  .findings = {"s.qna:2: warning: the question is too long to show in full: the "
                               "text area shows the first 9978 of its 9980 characters, then "
                               "\"\xE2\x80\xA6\" [card-too-long]"},
                  .makeStudy = [] { return "T\nQ-" + Repeated("\xF0\x9F\x98\x80", 4990) + "\n"; }},
        // The card shows the text in capitals, and "ß" is "SS" in capitals.
        CheckCase{.name = "the_length_is_that_of_the_text_in_capitals",
                  .findings = {"s.qna:3: warning: the answer is too long to show in full: the "
                               "text area shows the first 9980 of its 9982 characters, then "
                               "\"\xE2\x80\xA6\" [card-too-long]"},
                  .makeStudy = [] { return "T\nQ-q\nA-" + Repeated("\xC3\x9F", 4991) + "\n"; }},
        // "ΐ" is two bytes, and three characters in capitals: a card far
        // shorter in bytes than the display's limit is still too long.
        CheckCase{.name = "capitals_may_take_more_characters_than_the_bytes_of_the_text",
                  .findings = {"s.qna:3: warning: the answer is too long to show in full: the "
                               "text area shows the first 9980 of its 10200 characters, then "
                               "\"\xE2\x80\xA6\" [card-too-long]"},
                  .makeStudy = [] { return "T\nQ-q\nA-" + Repeated("\xCE\x90", 3400) + "\n"; }},
        // The title label decides; here it holds 20 characters.
        CheckCase{"a_title_that_fits_its_line", "ANATOMY OF THE BODY\nQ-q\n", {}},
        CheckCase{"a_title_too_wide_for_its_line_is_cut_at_a_word",
                  "ANATOMY OF THE HUMAN BODY\nQ-q\n",
                  {"s.qna:1:16: warning: the title is too wide for its line: the window shows "
                   "\"ANATOMY OF THE\xE2\x80\xA6\" [title-too-long]"}},
        CheckCase{"a_blank_title",
                  "\nQ-q\n",
                  {"s.qna:1: warning: the first line, the study's title, is blank: no title is "
                   "shown [blank-title]"}},
        CheckCase{"a_study_without_its_title_line",
                  "Q-How much is 1 + 1\nA-2\n",
                  {"s.qna:1:1: warning: the first line is the study's title, but it starts with "
                   "\"Q-\": the title reads \"Q-How much is 1 + 1\" and its step shows it as a "
                   "question; is the title line missing? [marker-in-title]"}},
        // The window steps through any lines: a study of pictures is a
        // slideshow, no error.
        CheckCase{"a_study_of_pictures_is_a_slideshow",
                  "SLIDES\nP-pictures/ok.jpg\nP-pictures/ok.jpg\n",
                  {"s.qna:1: note: the study has no question, only pictures: it steps through "
                   "them as a slideshow [no-question]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420");
                  }},
        CheckCase{"a_title_alone_has_no_question",
                  "TITLE",
                  {"s.qna:1: note: the study has no question: no line starts with \"Q-\" "
                   "[no-question]"}},
        CheckCase{"an_empty_file",
                  "",
                  {"s.qna:1: error: the file is empty: " + kNoQuestions + " [study-empty]"}},
        CheckCase{"a_file_of_a_byte_order_mark_alone",
                  "\xEF\xBB\xBF",
                  {"s.qna:1: error: the file holds only a byte order mark: " + kNoQuestions +
                   " [study-empty]"}},
        CheckCase{"a_missing_file",
                  "",
                  {"s.qna:1: error: no such file [study-unreadable]"},
                  [](const CheckFixture& f) { fs::remove(f.library / "s.qna"); }},
        CheckCase{"a_folder",
                  "",
                  {"s.qna:1: error: is a folder, not a study [study-unreadable]"},
                  [](const CheckFixture& f) {
                      fs::remove(f.library / "s.qna");
                      fs::create_directory(f.library / "s.qna");
                  }},
        CheckCase{"a_file_too_big_to_read",
                  "",
                  {"s.qna:1: error: the file is bigger than 256 MiB, so Larkspan reads none of "
                   "it: " +
                   kNoQuestions + " [study-unreadable]"},
                  [](const CheckFixture& f) {
                      fs::resize_file(f.library / "s.qna", kLargestStudyBytes + 1);
                  }},
        CheckCase{
            "a_picture_line_without_a_path",
            "T\nQ-q\nP-  \n",
            {"s.qna:3: error: the picture line names no file" + kNotice + " [picture-no-path]"}},
        CheckCase{"a_folder_as_a_picture",
                  "T\nQ-q\nP-pictures\n",
                  {"s.qna:3: error: \"{lib}/pictures\" is a folder, not a picture" + kNotice +
                   " [picture-not-a-file]"}},
        CheckCase{"each_refused_picture",
                  "T\nQ-q\nP-pictures/1.jpg\nP-pictures/2.jpg\nP-pictures/3.jpg\n"
                  "P-pictures/4.png\nP-pictures/5.jpg\nP-pictures/6.jpg\n",
                  {"s.qna:3: error: \"{lib}/pictures/1.jpg\" cannot be read" + kNotice +
                       " [picture-unreadable]",
                   "s.qna:4: error: \"{lib}/pictures/2.jpg\" is not a picture that Larkspan "
                   "reads" +
                       kNotice + " (JPEG suits best) [picture-unknown]",
                   "s.qna:5: error: \"{lib}/pictures/3.jpg\" is too big a file to be shown" +
                       kNotice + "; Larkspan reads picture files of up to 128 MB [picture-too-big]",
                   "s.qna:6: error: \"{lib}/pictures/4.png\" is too big to show, at 6000 x 5600 "
                   "pixels" +
                       kNotice + " [picture-too-big]",
                   "s.qna:7: error: \"{lib}/pictures/5.jpg\" takes too long to decode, a "
                   "progressive JPEG of too many scans" +
                       kNotice + " [picture-too-slow]",
                   "s.qna:8: error: \"{lib}/pictures/6.jpg\" takes too long to decode, more than "
                   "the 1000 ms Larkspan allows" +
                       kNotice + " [picture-too-slow]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "1.jpg", "Unreadable");
                      Picture(f.library / "pictures" / "2.jpg", "NoPicture");
                      Picture(f.library / "pictures" / "3.jpg", "FileTooBig");
                      Picture(f.library / "pictures" / "4.png", "TooManyPixels 6000x5600");
                      Picture(f.library / "pictures" / "5.jpg", "TooManyScans");
                      Picture(f.library / "pictures" / "6.jpg", "TooSlow");
                  }},
        // A step that cannot load its picture leaves the last one shown.
        CheckCase{"the_picture_before_stays_in_view",
                  "T\nQ-q\nP-pictures/ok.jpg\nQ-r\nP-pictures/gone.jpg\nP-pictures/gone.jpg\n",
                  {"s.qna:5: error: no picture at \"{lib}/pictures/gone.jpg\": the step cannot "
                   "show it, and the picture of line 3 stays in view [picture-missing]",
                   "s.qna:6: error: no picture at \"{lib}/pictures/gone.jpg\": the step cannot "
                   "show it, and the picture of line 3 stays in view [picture-missing]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420");
                  }},
        CheckCase{"a_damaged_picture_shows_only_in_part",
                  "T\nQ-q\nP-pictures/cut.jpg\n",
                  {"s.qna:3: warning: \"{lib}/pictures/cut.jpg\" is damaged or cut short: the "
                   "step shows only part of it [picture-damaged]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "cut.jpg", "Shown 600x420 damaged");
                  }},
        // A 16-bit PNG takes eight bytes a pixel, twice what an 8-bit one does.
        CheckCase{"a_deep_picture_is_too_big_at_its_size",
                  "T\nQ-q\nP-pictures/deep.png\n",
                  {"s.qna:3: error: \"{lib}/pictures/deep.png\" is too big to show, at 4200 x "
                   "4200 pixels (135 MB once decoded)" +
                   kNotice +
                   "; save it smaller, at most 4096 x 4096 pixels (the picture box shows 387 x "
                   "257, so twice that is plenty) [picture-too-big]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "deep.png",
                              "TooManyPixels 4200x4200 bytes=141120000");
                  }},
        CheckCase{"a_picture_near_the_decoding_budget_is_told_with_its_time",
                  "T\nQ-q\nP-pictures/quarter.png\nP-pictures/slow.png\n",
                  {"s.qna:4: warning: \"{lib}/pictures/slow.png\" took 251 ms to decode, over a "
                   "quarter of the 1000 ms Larkspan allows: a slower computer may not show it "
                   "[picture-slow]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "quarter.png", "Shown 600x420 ms=250");
                      Picture(f.library / "pictures" / "slow.png", "Shown 600x420 ms=251");
                  }},
        CheckCase{"photographs_near_the_box_get_no_note",
                  "T\nQ-q\nP-pictures/4x3.jpg\nP-pictures/16x9.jpg\nP-pictures/3x2.jpg\n",
                  {},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "4x3.jpg", "Shown 4000x3000");
                      Picture(f.library / "pictures" / "16x9.jpg", "Shown 1920x1080");
                      Picture(f.library / "pictures" / "3x2.jpg", "Shown 600x400");
                  }},
        CheckCase{"pictures_far_from_the_box",
                  "T\nQ-q\nP-pictures/square.jpg\nP-pictures/wide.jpg\n",
                  {"s.qna:3: note: the picture is 500 x 500 pixels and is stretched to the "
                   "picture box, about 1.5 times as wide as high: it looks 1.5 times as wide as "
                   "it is [picture-stretched]",
                   "s.qna:4: note: the picture is 1000 x 500 pixels and is stretched to the "
                   "picture box, about 1.5 times as wide as high: it looks 1.3 times as high as "
                   "it is [picture-stretched]"},
                  [](const CheckFixture& f) {
                      Picture(f.library / "pictures" / "square.jpg", "Shown 500x500");
                      Picture(f.library / "pictures" / "wide.jpg", "Shown 1000x500");
                  }},
        CheckCase{"a_title_that_is_a_picture_is_checked_as_one",
                  "P-pictures/no.jpg\nQ-q\n",
                  {"s.qna:1:1: warning: the first line is the study's title, but it starts with "
                   "\"P-\": the title reads \"P-pictures/no.jpg\" and its step shows it as "
                   "a picture; is the title line missing? [marker-in-title]",
                   "s.qna:1: error: no picture at \"{lib}/pictures/no.jpg\"" + kNotice +
                       " [picture-missing]"}},
        // Text the window shows garbled.
        CheckCase{"a_damaged_byte_in_a_file_marked_as_utf8",
                  "\xEF\xBB\xBF"
                  "CAF\xC9\r\nQ-caf\xC9 au lait\r\n",
                  {"s.qna:1:4: warning: the title shows \"\xEF\xBF\xBD\" where its file held "
                   "bytes that are no text: shown as \"CAF\xEF\xBF\xBD\" [replacement-character]",
                   "s.qna:2:6: warning: the question shows \"\xEF\xBF\xBD\" where its file held "
                   "bytes that are no text: shown as \"CAF\xEF\xBF\xBD AU LAIT\" "
                   "[replacement-character]"}},
        // Windows-1252 leaves five bytes undefined.
        CheckCase{"an_undefined_byte_of_windows_1252",
                  "T\r\nA-\x81 ok\r\nQ-q\r\n",
                  {"s.qna:2:3: warning: the answer shows \"\xEF\xBF\xBD\" where its file held "
                   "bytes that are no text: shown as \"\xEF\xBF\xBD OK\"; Windows-1252, which "
                   "Larkspan reads a line that is not UTF-8 as, has no character for that byte: "
                   "save the study as UTF-8 [replacement-character]"}},
        // The "с" of a line of UTF-8 is 0xD1 0x81, and 0x81 is one of those
        // bytes: Windows-1252 is the cause of no "�" of a line of UTF-8.
        CheckCase{"a_replacement_character_in_utf8_is_not_put_down_to_windows_1252",
                  "T\r\nQ-\xEF\xBF\xBD \xD1\x81\r\nA-caf\xE9\r\n",
                  {"s.qna:2:3: warning: the question shows \"\xEF\xBF\xBD\" where its file held "
                   "bytes that are no text: shown as \"\xEF\xBF\xBD \xD0\xA1\" "
                   "[replacement-character]"}},
        CheckCase{"a_vertical_tab_shows_as_a_box",
                  "T\nQ-a\vb\n",
                  {"s.qna:2:4: warning: the question holds a control character, U+000B "
                   "(vertical tab), which the window shows as a box: shown as "
                   "\"A\xE2\x90\x8B"
                   "B\", where \xE2\x90\x8B stands for it [control-character]"}},
        CheckCase{"a_null_shows_as_a_box",
                  "T\nQ-q\nA-a\0b\n"s,
                  {"s.qna:3:4: warning: the answer holds a control character, U+0000 (null), "
                   "which the window shows as a box: shown as \"A\xE2\x90\x80"
                   "B\", where \xE2\x90\x80 stands for it [control-character]"}},
        CheckCase{"a_form_feed_does_not_show",
                  "T\nQ-one\ftwo\n",
                  {"s.qna:2:6: warning: the question holds a control character, U+000C (form "
                   "feed), which the window does not show: shown as \"ONE\xE2\x90\x8CTWO\", "
                   "where \xE2\x90\x8C stands for it [control-character]"}},
        CheckCase{"a_c1_control_character",
                  "T\nQ-x\xC2\x85y\n",
                  {"s.qna:2:4: warning: the question holds a control character, U+0085, which "
                   "the window shows as a box: shown as \"X\xEF\xBF\xBDY\" "
                   "[control-character]"}},
        CheckCase{"an_escape_in_the_title",
                  "T\x1B[31m\nQ-q\n",
                  {"s.qna:1:2: warning: the title holds a control character, U+001B (escape), "
                   "which the window shows as a box: shown as \"T\xE2\x90\x9B[31m\", where "
                   "\xE2\x90\x9B stands for it [control-character]"}},
        // CR CR LF: every line end read as two, said once for the file.
        CheckCase{"lines_that_end_in_cr_cr_lf",
                  "T\r\r\nQ-q\r\r\n\r\nA-a\r\r\n",
                  {"s.qna:2: warning: 3 lines end in CR CR LF, which reads as two line ends: "
                   "stepping shows a blank after each of them; save the study with CR LF or LF "
                   "line ends [double-line-end]",
                   "s.qna:5: warning: blank line: this step shows nothing new [blank-line]"}},
        CheckCase{"utf16_lines_that_end_in_cr_cr_lf",
                  Utf16Le("T\r\r\nQ-q\r\r\n"),
                  {"s.qna:2: warning: 2 lines end in CR CR LF, which reads as two line ends: "
                   "stepping shows a blank after each of them; save the study with CR LF or LF "
                   "line ends [double-line-end]"}},
        CheckCase{"one_line_that_ends_in_cr_cr_lf",
                  "T\nQ-q\r\r\nA-a\n",
                  {"s.qna:3: warning: a line ends in CR CR LF, which reads as two line ends: "
                   "stepping shows a blank after it; save the study with CR LF or LF line ends "
                   "[double-line-end]"}},
        CheckCase{.name = "a_name_the_library_does_not_list",
                  .study = "T\nQ-q\n",
                  .findings = {"notes.txt:1: warning: the name does not end in \".qna\": the "
                               "library does not list it [unlisted-name]"},
                  .fileName = "notes.txt"},
        CheckCase{.name = "a_hidden_name",
                  .study = "T\nQ-q\n",
                  .findings = {".s.qna:1: warning: the name starts with \".\": the library "
                               "does not list hidden files [unlisted-name]"},
                  .fileName = ".s.qna"},
        // Named one by one, as the library check names them.
        CheckCase{.name = "a_name_with_a_blank_after_qna",
                  .study = "T\nQ-q\n",
                  .findings = {"anatomy.qna :1: warning: the name ends in \" \" after \".qna\": "
                               "the library does not list it; rename it \"anatomy.qna\" "
                               "[unlisted-name]"},
                  .fileName = "anatomy.qna "},
        CheckCase{.name = "the_current_study_by_its_name",
                  .study = "T\nQ-q\n",
                  .findings = {},
                  .fileName = "DEFAULT.INI"},
        CheckCase{.name = "verbose_tells_the_reading",
                  .study = "T\r\nQ-q\r\nA-a\n",
                  .findings =
                      {"s.qna:1: note: read as UTF-8; 3 lines; line ends: 2 CR LF, 1 LF [reading]"},
                  .verbose = true},
        CheckCase{
            .name = "verbose_points_at_each_windows_1252_line",
            .study = "CAF\xC3\x89\r\nQ-caf\xE9\r\nA-ok\r\nA-\x80 10",
            .findings =
                {"s.qna:1: note: read as UTF-8; 4 lines, 2 of them read as Windows-1252; line "
                 "ends: 3 CR LF [reading]",
                 "s.qna:2: note: not UTF-8, so read as Windows-1252: \"Q-caf\xC3\xA9\" "
                 "[not-utf8]",
                 "s.qna:4: note: not UTF-8, so read as Windows-1252: \"A-\xE2\x82\xAC 10\" "
                 "[not-utf8]"},
            .verbose = true},
        CheckCase{
            .name = "verbose_points_at_damaged_lines_of_a_marked_file",
            .study = "\xEF\xBB\xBFT\nQ-\x91x\n",
            .findings =
                {"s.qna:1: note: read as UTF-8 with a byte order mark; 2 lines, 1 of them "
                 "damaged; line ends: 2 LF [reading]",
                 "s.qna:2: note: bytes that are not UTF-8 are shown as \"\xEF\xBF\xBD\": "
                 "\"Q-\xEF\xBF\xBDx\" [not-utf8]",
                 "s.qna:2:3: warning: the question shows \"\xEF\xBF\xBD\" where its file held "
                 "bytes that are no text: shown as \"\xEF\xBF\xBDX\" [replacement-character]"},
            .verbose = true},
        CheckCase{
            .name = "verbose_reads_utf16",
            .study = "\xFF\xFET\0\r\0\n\0Q\0-\0q\0"s,
            .findings = {"s.qna:1: note: read as UTF-16 LE with a byte order mark; 2 lines; line "
                         "ends: 1 CR LF [reading]"},
            .verbose = true},
        CheckCase{
            .name = "verbose_tells_the_reading_of_an_empty_study",
            .study = "\xFE\xFF",
            .findings = {"s.qna:1: note: read as UTF-16 BE with a byte order mark; 0 lines; line "
                         "ends: none [reading]",
                         "s.qna:1: error: the file holds only a byte order mark: " + kNoQuestions +
                             " [study-empty]"},
            .verbose = true}),
    RowName());

// A file of mode 0, which no one but root may read; the check runs without
// root's rights, whoever runs the test.
TEST(StudyCheckFileTest, AFileThatCannotBeReadIsAnError) {
    CheckFixture fixture;
    const fs::path file = fixture.studies / "locked.qna";
    WriteFile(file, "T\nQ-q\n");
    fs::permissions(file, fs::perms::none);
    OpenToEveryone(fixture.root.path());
    OpenToEveryone(fixture.studies);
    EXPECT_EQ(RunUnprivileged([&](ChildChecks& checks) {
                  const std::vector<Finding> findings =
                      CheckStudyFile(file, CheckSettings{fixture.library, FakeInspect, false});
                  checks.Expect(
                      findings ==
                          std::vector<Finding>{
                              {1, 0, FindingKind::StudyUnreadable,
                               "cannot be read (Permission denied): stepping shows \"There are no "
                               "questions in the current study. Please load a study\""}},
                      "one error on line 1: cannot be read (Permission denied)");
              }),
              "");
}

// Findings come from what the program itself does when it steps: the
// picture asked for is the file the window would load.
TEST(StudyCheckLinesTest, AsksForThePictureTheWindowWouldLoad) {
    CheckFixture fixture;
    std::vector<fs::path> asked;
    const CheckSettings settings{fixture.library,
                                 [&](const fs::path& file) {
                                     asked.push_back(file);
                                     return PictureFacts{PictureVerdict::Shown, 600, 420};
                                 },
                                 false};
    LineList lines;
    for (const char* line : {"T", "Q-q", "P-pictures/a.jpg", "P-/abs/b.jpg", "Q-r", "P-c A-.jpg"}) {
        lines.Append(line);
    }
    EXPECT_EQ(CheckStudyLines(std::move(lines), fixture.studies / "s.qna", settings).size(), 1u);
    EXPECT_EQ(asked, (std::vector<fs::path>{fixture.library / "pictures" / "a.jpg", "/abs/b.jpg",
                                            fixture.library / "c .jpg"}));
}

// A study named without its folder lies in the current one, and so do the
// pictures beside it: the window names them by their whole path.
TEST(StudyCheckFileTest, APictureBesideAStudyNamedWithoutItsFolderIsFound) {
    CheckFixture fixture;
    WriteFile(fixture.studies / "s.qna", "T\nQ-q\nP-pictures/beside.jpg\n");
    WriteFile(fixture.studies / "pictures" / "beside.jpg", "Shown 600x420");
    const InFolder inStudies(fixture.studies);
    const std::vector<Finding> findings =
        CheckStudyFile("s.qna", CheckSettings{fixture.library, FakeInspect, false});
    EXPECT_EQ(Printed("s.qna", findings),
              std::vector<std::string>{fixture.Expand(
                  "s.qna:3: note: the picture is taken from beside the study, at "
                  "\"{studies}/pictures/beside.jpg\", when the study is opened by its name; "
                  "chosen from the library, the study looks for it at "
                  "\"{lib}/pictures/beside.jpg\", where there is none: copy it into the library "
                  "with the study [picture-beside-study]")});
}

}  // namespace

}  // namespace larkspan
