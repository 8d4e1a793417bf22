// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/study_check.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A program's library and a folder of studies elsewhere, made in code.
struct Fixture {
    TempFolder root;
    fs::path library = root / "program" / "QNA";
    fs::path studies = root / "studies";
    Fixture() {
        fs::create_directories(library / "pictures");
        fs::create_directories(studies / "pictures");
    }
};

// Stands for the window's picture loader: a picture file of the fixtures
// says in its content what the loader would make of it, as "Shown 400x600"
// or "TooManyScans".
PictureFacts FakeInspect(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        return {PictureVerdict::Missing};
    }
    if (fs::is_directory(file, error)) {
        return {PictureVerdict::NotAFile};
    }
    std::istringstream content(ReadFile(file));
    std::string verdict;
    int width = 0;
    int height = 0;
    char times = 0;
    content >> verdict >> width >> times >> height;
    static const std::map<std::string, PictureVerdict> kVerdicts{
        {"Shown", PictureVerdict::Shown},
        {"Unreadable", PictureVerdict::Unreadable},
        {"NoPicture", PictureVerdict::NoPicture},
        {"FileTooBig", PictureVerdict::FileTooBig},
        {"TooManyPixels", PictureVerdict::TooManyPixels},
        {"TooManyScans", PictureVerdict::TooManyScans},
        {"TooSlow", PictureVerdict::TooSlow}};
    const auto found = kVerdicts.find(verdict);
    return {found == kVerdicts.end() ? PictureVerdict::NoPicture : found->second, width, height};
}

// Every "{lib}" and "{studies}" in `text` becomes that folder of the fixture.
std::string Expand(std::string text, const Fixture& fixture) {
    for (const auto& [name, folder] :
         {std::pair{std::string("{lib}"), fixture.library.string()},
          std::pair{std::string("{studies}"), fixture.studies.string()}}) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + folder.size())) {
            text.replace(at, name.size(), folder);
        }
    }
    return text;
}

std::vector<std::string> Printed(std::string_view file, const std::vector<Finding>& findings) {
    std::vector<std::string> printed;
    for (const Finding& finding : findings) {
        printed.push_back(FormatFinding(file, finding));
    }
    return printed;
}

struct CheckCase {
    const char* name;
    std::string study;                  // written to the library, or among the studies elsewhere
    std::vector<std::string> findings;  // as printed
    std::function<void(const Fixture&)> layOut = [](const Fixture&) {};
    bool inLibrary = true;
    bool verbose = false;
    const char* fileName = "s.qna";

    friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

class StudyCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(StudyCheckTest, FindsWhatTheUserWillMeet) {
    const CheckCase& c = GetParam();
    Fixture fixture;
    const fs::path file = (c.inLibrary ? fixture.library : fixture.studies) / c.fileName;
    WriteFile(file, c.study);
    c.layOut(fixture);
    const CheckSettings settings{fixture.library, FakeInspect, c.verbose};

    std::vector<std::string> expected;
    for (const std::string& finding : c.findings) {
        expected.push_back(Expand(finding, fixture));
    }
    EXPECT_EQ(Printed(c.fileName, CheckStudyFile(file, settings)), expected);
}

void Picture(const fs::path& path, std::string_view content) {
    WriteFile(path, content);
}

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

using namespace std::string_literals;

const std::string kNoQuestions =
    "stepping shows \"There are no questions in the current study. Please load a study\"";

INSTANTIATE_TEST_SUITE_P(
    Table, StudyCheckTest,
    ::testing::Values(
        CheckCase{
            "clean_study_prints_nothing",
            "T\r\nQ-q\r\nA-a\r\nA-b\r\nP-pictures/ok.jpg\r\n",
            {},
            [](const Fixture& f) { Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420"); }},
        // The fixture study with one of each problem, each on its own line.
        CheckCase{"one_of_each_problem_on_its_line",
                  "TITLE\r\n"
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
                      " Q-indented\r\n",
                  {"s.qna:3: warning: blank line: this step shows nothing new",
                   "s.qna:4: warning: \"q-\" is no marker, only \"Q-\" is: this step shows nothing "
                   "new",
                   "s.qna:5: warning: \"Q-\" and \"A-\" further on in the line are removed: "
                   "shown as \"TWO OR THREE\"",
                   "s.qna:6: error: no picture at \"{lib}/pictures/missing.jpg\": the step "
                   "cannot show it",
                   "s.qna:7: note: the picture is 400 x 600 pixels and is stretched to the "
                   "picture box, about 1.5 times as wide as high: it looks 2.3 times as wide as "
                   "it is",
                   "s.qna:8: warning: the answer is too long to show in full: the text area "
                   "shows the first 9980 of its 9981 characters, then \"\xE2\x80\xA6\"",
                   "s.qna:9: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new",
                   "s.qna:10: warning: the line starts with a blank before \"Q-\": this step "
                   "shows nothing new"},
                  [](const Fixture& f) {
                      Picture(f.library / "pictures" / "tall.jpg", "Shown 400x600");
                  }},
        CheckCase{"blank_lines_of_spaces_and_tabs",
                  "T\nQ-q\n \t\n",
                  {"s.qna:3: warning: blank line: this step shows nothing new"}},
        CheckCase{"each_lower_case_marker",
                  "T\nQ-q\na-x\np-y\n",
                  {"s.qna:3: warning: \"a-\" is no marker, only \"A-\" is: this step shows "
                   "nothing new",
                   "s.qna:4: warning: \"p-\" is no marker, only \"P-\" is: this step shows "
                   "nothing new"}},
        // Each line end ends one line, as the program reads them.
        CheckCase{"line_numbers_count_cr_lf_cr_and_lf_alike",
                  "T\r\nQ-q\rx\ny\r\nz",
                  {"s.qna:3: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new",
                   "s.qna:4: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new",
                   "s.qna:5: warning: the line does not start with \"Q-\", \"A-\" or \"P-\": "
                   "this step shows nothing new"}},
        CheckCase{"a_marker_further_on_in_a_question",
                  "T\nQ-Which is A-positive\n",
                  {"s.qna:2: warning: \"A-\" further on in the line is removed: shown as "
                   "\"WHICH IS POSITIVE\""}},
        CheckCase{"the_quote_is_cut_short",
                  "T\nQ-" + Repeated("word P-", 20) + "\n",
                  {"s.qna:2: warning: \"P-\" further on in the line is removed: shown as \"" +
                   Repeated("WORD ", 12) + "\xE2\x80\xA6\""}},
        CheckCase{"control_characters_are_not_passed_to_the_terminal",
                  "T\nQ-x\x1B[2Jy A-\x7F\tz\0!\n"s,
                  {"s.qna:2: warning: \"A-\" further on in the line is removed: shown as "
                   "\"X\xEF\xBF\xBD[2JY \xEF\xBF\xBD\tZ\xEF\xBF\xBD!\""}},
        CheckCase{"an_empty_question_and_answer",
                  "T\nQ-\nA- \n",
                  {"s.qna:2: warning: the question is empty: its card shows only the heading",
                   "s.qna:3: warning: the answer is empty: its card shows only the heading"}},
        CheckCase{"a_question_of_exactly_as_much_as_is_shown",
                  "T\nQ-" + std::string(9978, 'x') + "\n",
                  {}},
        CheckCase{"a_question_of_one_character_more",
                  "T\nQ-" + std::string(9979, 'x') + "\n",
                  {"s.qna:2: warning: the question is too long to show in full: the text area "
                   "shows the first 9978 of its 9979 characters, then \"\xE2\x80\xA6\""}},
        // Qt counts UTF-16 units: a character beyond U+FFFF takes two.
        CheckCase{"characters_beyond_the_basic_plane_count_twice",
                  "T\nQ-" + Repeated("\xF0\x9F\x98\x80", 4990) + "\n",
                  {"s.qna:2: warning: the question is too long to show in full: the text area "
                   "shows the first 9978 of its 9980 characters, then \"\xE2\x80\xA6\""}},
        // The card shows the text in capitals, and "ß" is "SS" in capitals.
        CheckCase{"the_length_is_that_of_the_text_in_capitals",
                  "T\nQ-q\nA-" + Repeated("\xC3\x9F", 4991) + "\n",
                  {"s.qna:3: warning: the answer is too long to show in full: the text area "
                   "shows the first 9980 of its 9982 characters, then \"\xE2\x80\xA6\""}},
        CheckCase{"a_title_of_as_much_as_is_shown", std::string(200, 't') + "\nQ-q\n", {}},
        CheckCase{"a_title_too_long",
                  std::string(201, 't') + "\nQ-q\n",
                  {"s.qna:1: warning: the title is 201 characters long; only its first 200 are "
                   "shown, then \"\xE2\x80\xA6\""}},
        CheckCase{"a_blank_title",
                  "\nQ-q\n",
                  {"s.qna:1: warning: the first line, the study's title, is blank: no title is "
                   "shown"}},
        CheckCase{"a_study_without_its_title_line",
                  "Q-How much is 1 + 1\nA-2\n",
                  {"s.qna:1: warning: the first line is the study's title, but it starts with "
                   "\"Q-\": the title reads \"Q-How much is 1 + 1\" and its step shows it as a "
                   "question; is the title line missing?"}},
        CheckCase{
            "no_question_at_all",
            "SLIDES\nA-a\nP-pictures/ok.jpg\n",
            {"s.qna:1: error: the study has no question: no line starts with \"Q-\""},
            [](const Fixture& f) { Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420"); }},
        CheckCase{"a_title_alone_has_no_question",
                  "TITLE",
                  {"s.qna:1: error: the study has no question: no line starts with \"Q-\""}},
        CheckCase{"an_empty_file", "", {"s.qna:1: error: the file is empty: " + kNoQuestions}},
        CheckCase{"a_file_of_a_byte_order_mark_alone",
                  "\xEF\xBB\xBF",
                  {"s.qna:1: error: the file holds only a byte order mark: " + kNoQuestions}},
        CheckCase{"a_missing_file",
                  "",
                  {"s.qna:1: error: no such file"},
                  [](const Fixture& f) { fs::remove(f.library / "s.qna"); }},
        CheckCase{"a_folder",
                  "",
                  {"s.qna:1: error: is a folder, not a study"},
                  [](const Fixture& f) {
                      fs::remove(f.library / "s.qna");
                      fs::create_directory(f.library / "s.qna");
                  }},
        CheckCase{
            "a_file_too_big_to_read",
            "",
            {"s.qna:1: error: the file is bigger than 256 MiB, so Larkspan reads none of "
             "it: " +
             kNoQuestions},
            [](const Fixture& f) { fs::resize_file(f.library / "s.qna", kLargestStudyBytes + 1); }},
        CheckCase{"a_relative_picture_is_looked_for_in_the_library",
                  "T\nQ-q\nP-pictures/here.jpg\n",
                  {"s.qna:3: error: no picture at \"{lib}/pictures/here.jpg\": the step cannot "
                   "show it"},
                  [](const Fixture& f) {
                      // Beside the program, where the window used to look.
                      Picture(f.library.parent_path() / "pictures" / "here.jpg", "Shown 600x420");
                  }},
        CheckCase{"a_picture_beside_a_study_outside_the_library",
                  "T\nQ-q\nP-pictures/beside.jpg\n",
                  {"s.qna:3: error: no picture at \"{lib}/pictures/beside.jpg\": the step "
                   "cannot show it; there is one beside the study, at "
                   "\"{studies}/pictures/beside.jpg\": copy it into the library with the study"},
                  [](const Fixture& f) {
                      Picture(f.studies / "pictures" / "beside.jpg", "Shown 600x420");
                  },
                  false},
        CheckCase{
            "a_picture_in_the_library_for_a_study_outside_it",
            "T\nQ-q\nP-pictures/both.jpg\n",
            {},
            [](const Fixture& f) { Picture(f.library / "pictures" / "both.jpg", "Shown 600x420"); },
            false},
        CheckCase{"an_absolute_path_is_taken_as_it_is",
                  "T\nQ-q\nP-/nowhere/at/all.jpg\n",
                  {"s.qna:3: error: no picture at \"/nowhere/at/all.jpg\": the step cannot show "
                   "it"}},
        CheckCase{
            "trailing_blanks_that_name_nothing_are_dropped",
            "T\nQ-q\nP-pictures/ok.jpg \t\n",
            {},
            [](const Fixture& f) { Picture(f.library / "pictures" / "ok.jpg", "Shown 600x420"); }},
        CheckCase{"a_marker_in_a_picture_path",
                  "T\nQ-q\nP-pictures/Q-A/x.jpg\n",
                  {"s.qna:3: warning: \"Q-\" in the path is removed: the picture is looked for "
                   "at \"pictures/A/x.jpg\"",
                   "s.qna:3: error: no picture at \"{lib}/pictures/A/x.jpg\": the step cannot "
                   "show it"}},
        CheckCase{"a_picture_line_without_a_path",
                  "T\nQ-q\nP-  \n",
                  {"s.qna:3: error: the picture line names no file: the step shows no picture"}},
        CheckCase{"a_folder_as_a_picture",
                  "T\nQ-q\nP-pictures\n",
                  {"s.qna:3: error: \"{lib}/pictures\" is a folder, not a picture: the step "
                   "cannot show it"}},
        CheckCase{"each_refused_picture",
                  "T\nQ-q\nP-pictures/1.jpg\nP-pictures/2.jpg\nP-pictures/3.jpg\n"
                  "P-pictures/4.png\nP-pictures/5.jpg\nP-pictures/6.jpg\n",
                  {"s.qna:3: error: \"{lib}/pictures/1.jpg\" cannot be read: the step cannot "
                   "show it",
                   "s.qna:4: error: \"{lib}/pictures/2.jpg\" is not a picture that Larkspan "
                   "reads: the step cannot show it (JPEG suits best)",
                   "s.qna:5: error: \"{lib}/pictures/3.jpg\" is too big a file to be shown: the "
                   "step cannot show it",
                   "s.qna:6: error: \"{lib}/pictures/4.png\" is too big to show, at 6000 x 5600 "
                   "pixels: the step cannot show it",
                   "s.qna:7: error: \"{lib}/pictures/5.jpg\" takes too long to decode, a "
                   "progressive JPEG of too many scans: the step cannot show it",
                   "s.qna:8: error: \"{lib}/pictures/6.jpg\" takes too long to decode: the step "
                   "cannot show it"},
                  [](const Fixture& f) {
                      Picture(f.library / "pictures" / "1.jpg", "Unreadable");
                      Picture(f.library / "pictures" / "2.jpg", "NoPicture");
                      Picture(f.library / "pictures" / "3.jpg", "FileTooBig");
                      Picture(f.library / "pictures" / "4.png", "TooManyPixels 6000x5600");
                      Picture(f.library / "pictures" / "5.jpg", "TooManyScans");
                      Picture(f.library / "pictures" / "6.jpg", "TooSlow");
                  }},
        CheckCase{"photographs_near_the_box_get_no_note",
                  "T\nQ-q\nP-pictures/4x3.jpg\nP-pictures/16x9.jpg\nP-pictures/3x2.jpg\n",
                  {},
                  [](const Fixture& f) {
                      Picture(f.library / "pictures" / "4x3.jpg", "Shown 4000x3000");
                      Picture(f.library / "pictures" / "16x9.jpg", "Shown 1920x1080");
                      Picture(f.library / "pictures" / "3x2.jpg", "Shown 600x400");
                  }},
        CheckCase{"pictures_far_from_the_box",
                  "T\nQ-q\nP-pictures/square.jpg\nP-pictures/wide.jpg\n",
                  {"s.qna:3: note: the picture is 500 x 500 pixels and is stretched to the "
                   "picture box, about 1.5 times as wide as high: it looks 1.5 times as wide as "
                   "it is",
                   "s.qna:4: note: the picture is 1000 x 500 pixels and is stretched to the "
                   "picture box, about 1.5 times as wide as high: it looks 1.3 times as high as "
                   "it is"},
                  [](const Fixture& f) {
                      Picture(f.library / "pictures" / "square.jpg", "Shown 500x500");
                      Picture(f.library / "pictures" / "wide.jpg", "Shown 1000x500");
                  }},
        CheckCase{"a_title_that_is_a_picture_is_checked_as_one",
                  "P-pictures/nothing.jpg\nQ-q\n",
                  {"s.qna:1: warning: the first line is the study's title, but it starts with "
                   "\"P-\": the title reads \"P-pictures/nothing.jpg\" and its step shows it as "
                   "a picture; is the title line missing?",
                   "s.qna:1: error: no picture at \"{lib}/pictures/nothing.jpg\": the step "
                   "cannot show it"}},
        CheckCase{.name = "a_name_the_library_does_not_list",
                  .study = "T\nQ-q\n",
                  .findings = {"notes.txt:1: warning: the name does not end in \".qna\": the "
                               "library does not list it"},
                  .fileName = "notes.txt"},
        CheckCase{.name = "a_hidden_name",
                  .study = "T\nQ-q\n",
                  .findings = {".s.qna:1: warning: the name starts with \".\": the library "
                               "does not list hidden files"},
                  .fileName = ".s.qna"},
        CheckCase{.name = "the_current_study_by_its_name",
                  .study = "T\nQ-q\n",
                  .findings = {},
                  .fileName = "DEFAULT.INI"},
        CheckCase{"verbose_tells_the_reading",
                  "T\r\nQ-q\r\nA-a\n",
                  {"s.qna:1: note: read as UTF-8; 3 lines; line ends: 2 CR LF, 1 LF"},
                  [](const Fixture&) {},
                  true,
                  true},
        CheckCase{"verbose_points_at_each_windows_1252_line",
                  "CAF\xC3\x89\r\nQ-caf\xE9\r\nA-ok\r\nA-\x80 10",
                  {"s.qna:1: note: read as UTF-8; 4 lines, 2 of them read as Windows-1252; line "
                   "ends: 3 CR LF",
                   "s.qna:2: note: not UTF-8, so read as Windows-1252: \"Q-caf\xC3\xA9\"",
                   "s.qna:4: note: not UTF-8, so read as Windows-1252: \"A-\xE2\x82\xAC 10\""},
                  [](const Fixture&) {},
                  true,
                  true},
        CheckCase{"verbose_points_at_damaged_lines_of_a_marked_file",
                  "\xEF\xBB\xBFT\nQ-\x91x\n",
                  {"s.qna:1: note: read as UTF-8 with a byte order mark; 2 lines, 1 of them "
                   "damaged; line ends: 2 LF",
                   "s.qna:2: note: bytes that are not UTF-8 are shown as \"\xEF\xBF\xBD\": "
                   "\"Q-\xEF\xBF\xBDx\""},
                  [](const Fixture&) {},
                  true,
                  true},
        CheckCase{"verbose_reads_utf16",
                  "\xFF\xFET\0\r\0\n\0Q\0-\0q\0"s,
                  {"s.qna:1: note: read as UTF-16 LE with a byte order mark; 2 lines; line "
                   "ends: 1 CR LF"},
                  [](const Fixture&) {},
                  true,
                  true},
        CheckCase{"verbose_tells_the_reading_of_an_empty_study",
                  "\xFE\xFF",
                  {"s.qna:1: note: read as UTF-16 BE with a byte order mark; 0 lines; line "
                   "ends: none",
                   "s.qna:1: error: the file holds only a byte order mark: " + kNoQuestions},
                  [](const Fixture&) {},
                  true,
                  true}),
    RowName());

}  // namespace

namespace {

// Permissions mean nothing to root, so this runs as nobody.
TEST(StudyCheckFileTest, AFileThatCannotBeReadIsAnError) {
    Fixture fixture;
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
                              {1, Severity::Error,
                               "cannot be read (Permission denied): stepping shows \"There are no "
                               "questions in the current study. Please load a study\""}},
                      "one error on line 1: cannot be read (Permission denied)");
              }),
              "");
}

// Findings come from what the program itself does when it steps: the
// picture asked for is the file the window would load.
TEST(StudyCheckLinesTest, AsksForThePictureTheWindowWouldLoad) {
    Fixture fixture;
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
    EXPECT_EQ(CheckStudyLines(std::move(lines), fixture.studies, settings).size(), 1u);
    EXPECT_EQ(asked, (std::vector<fs::path>{fixture.library / "pictures" / "a.jpg", "/abs/b.jpg",
                                            fixture.library / "c .jpg"}));
}

}  // namespace

namespace {

// A study named without its folder lies in the current one, and so do the
// pictures beside it.
TEST(StudyCheckFileTest, APictureBesideAStudyNamedWithoutItsFolderIsFound) {
    Fixture fixture;
    WriteFile(fixture.studies / "s.qna", "T\nQ-q\nP-pictures/beside.jpg\n");
    WriteFile(fixture.studies / "pictures" / "beside.jpg", "Shown 600x420");
    const fs::path started = fs::current_path();
    fs::current_path(fixture.studies);
    const std::vector<Finding> findings =
        CheckStudyFile("s.qna", CheckSettings{fixture.library, FakeInspect, false});
    fs::current_path(started);
    EXPECT_EQ(Printed("s.qna", findings),
              std::vector<std::string>{Expand(
                  "s.qna:3: error: no picture at \"{lib}/pictures/beside.jpg\": the step cannot "
                  "show it; there is one beside the study, at \"pictures/beside.jpg\": copy it "
                  "into the library with the study",
                  fixture)});
}

}  // namespace

}  // namespace larkspan
