// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// A study outside the library, opened by its name, shows the pictures that
// lie beside it; chosen from the library, the library's. The checker judges
// the picture that shows, and says when the library has none.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/quoted_text.h"
#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

const std::string kNotice =
    ": the step cannot show it, and shows the notice that the picture is not available";

// The note for line 3: the picture beside the study at `beside`, none in
// the library at `inLibrary`.
std::string BesideNote(std::string_view beside, std::string_view inLibrary,
                       std::string_view advice = ": copy it into the library with the study") {
    return "s.qna:3: note: the picture is taken from beside the study, at \"" +
           std::string(beside) +
           "\", when the study is opened by its name; chosen from the library, the study looks "
           "for it at \"" +
           std::string(inLibrary) + "\", where there is none" + std::string(advice) +
           " [picture-beside-study]";
}

std::function<void(const CheckFixture&)> Beside(const char* name, const char* content) {
    return [=](const CheckFixture& f) { Picture(f.studies / name, content); };
}

class OutsideTheLibraryTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(OutsideTheLibraryTest, JudgesThePictureTheWindowShows) {
    ExpectFindings(GetParam());
}

constexpr bool kOutside = false;

INSTANTIATE_TEST_SUITE_P(
    Table, OutsideTheLibraryTest,
    ::testing::Values(
        CheckCase{"a_picture_beside_the_study_shows_from_there",
                  "T\nQ-q\nP-pictures/femur.jpg\n",
                  {BesideNote("{studies}/pictures/femur.jpg", "{lib}/pictures/femur.jpg")},
                  Beside("pictures/femur.jpg", "Shown 600x420"),
                  kOutside},
        CheckCase{"a_damaged_picture_beside_the_study",
                  "T\nQ-q\nP-pictures/femur.jpg\n",
                  {"s.qna:3: warning: \"{studies}/pictures/femur.jpg\" is damaged or cut short: "
                   "the step shows only part of it [picture-damaged]",
                   BesideNote("{studies}/pictures/femur.jpg", "{lib}/pictures/femur.jpg")},
                  Beside("pictures/femur.jpg", "Shown 600x420 damaged"),
                  kOutside},
        CheckCase{"a_picture_beside_the_study_too_big_to_show",
                  "T\nQ-q\nP-pictures/femur.png\n",
                  {"s.qna:3: error: \"{studies}/pictures/femur.png\" is too big to show, at "
                   "6000 x 5600 pixels (135 MB once decoded)" +
                       kNotice +
                       "; save it smaller, at most 5851 x 5461 pixels (the picture box shows 387 "
                       "x 257, so twice that is plenty) [picture-too-big]",
                   BesideNote("{studies}/pictures/femur.png", "{lib}/pictures/femur.png")},
                  Beside("pictures/femur.png", "TooManyPixels 6000x5600 bytes=141120000"),
                  kOutside},
        CheckCase{"a_picture_beside_the_study_too_slow_to_decode",
                  "T\nQ-q\nP-pictures/femur.jpg\n",
                  {"s.qna:3: error: \"{studies}/pictures/femur.jpg\" takes too long to decode, a "
                   "progressive JPEG of too many scans" +
                       kNotice + " [picture-too-slow]",
                   BesideNote("{studies}/pictures/femur.jpg", "{lib}/pictures/femur.jpg")},
                  Beside("pictures/femur.jpg", "TooManyScans"),
                  kOutside},
        // The window shows the one beside the study, however good the
        // library's is; and chosen from the library, there is one to show.
        CheckCase{"beside_the_study_and_in_the_library_the_one_beside_is_judged",
                  "T\nQ-q\nP-pictures/femur.jpg\n",
                  {"s.qna:3: error: \"{studies}/pictures/femur.jpg\" is not a picture that "
                   "Larkspan reads" +
                   kNotice + " (JPEG suits best) [picture-unknown]"},
                  [](const CheckFixture& f) {
                      Picture(f.studies / "pictures" / "femur.jpg", "NoPicture");
                      Picture(f.library / "pictures" / "femur.jpg", "Shown 600x420");
                  },
                  kOutside},
        CheckCase{"a_picture_found_nowhere_names_both_places",
                  "T\nQ-q\nP-pictures/femur.jpg\n",
                  {"s.qna:3: error: no picture at \"{lib}/pictures/femur.jpg\", nor beside the "
                   "study, at \"{studies}/pictures/femur.jpg\"" +
                   kNotice + " [picture-missing]"},
                  [](const CheckFixture&) {},
                  kOutside},
        CheckCase{"markers_in_the_path_are_removed_before_it_is_looked_for_beside",
                  "T\nQ-q\nP-pictures/Q-A/femur.jpg\n",
                  {"s.qna:3:12: warning: \"Q-\" in the path is removed: the picture is looked "
                   "for at \"pictures/A/femur.jpg\" [marker-removed]",
                   BesideNote("{studies}/pictures/A/femur.jpg", "{lib}/pictures/A/femur.jpg")},
                  Beside("pictures/A/femur.jpg", "Shown 600x420"),
                  kOutside},
        // A file outside the study's folder is no picture to copy into the
        // library with the study, but it is the one the window shows.
        CheckCase{
            "a_path_that_climbs_out_of_the_study_folder",
            "T\nQ-q\nP-../outside/secret.jpg\n",
            {BesideNote("{studies}/../outside/secret.jpg", "{lib}/../outside/secret.jpg", "")},
            [](const CheckFixture& f) {
                Picture(f.root / "outside" / "secret.jpg", "Shown 600x420");
            },
            kOutside}),
    RowName());

// Opened by its name, a study's copy names a picture beside it by its whole
// path, one picture to a line: a folder whose name holds a line break, or is
// not UTF-8, cannot be written so. The window then looks in the library,
// and the checker says which picture cannot be carried.
struct NotCarriedCase {
    const char* name;
    const char* folder;
    const char* why;
};

class NotCarriedTest : public ::testing::TestWithParam<NotCarriedCase> {};

TEST_P(NotCarriedTest, SaysWhichPictureCannotBeCarried) {
    const NotCarriedCase& c = GetParam();
    CheckFixture fixture;
    const fs::path folder = fixture.studies / c.folder;
    Picture(folder / "pictures" / "femur.jpg", "Shown 600x420");
    Picture(fixture.library / "pictures" / "femur.jpg", "Shown 600x420");
    WriteFile(folder / "s.qna", "T\nQ-q\nP-pictures/femur.jpg\n");
    const CheckSettings settings{fixture.library, FakeInspect, false};
    EXPECT_EQ(Printed("s.qna", CheckStudyFile(folder / "s.qna", settings)),
              std::vector<std::string>{
                  "s.qna:3: warning: the picture beside the study, at " +
                  Quote((folder / "pictures" / "femur.jpg").string(), kMostQuotedPathCharacters) +
                  ", cannot be carried when the study is opened by its name, since " + c.why +
                  ": the window looks for it in the library instead; rename the folder, or copy "
                  "the picture into the library with the study [picture-not-carried]"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotCarriedTest,
    ::testing::Values(NotCarriedCase{"a_line_feed_in_the_folders_name", "new\nline",
                                     "its path holds a line break"},
                      NotCarriedCase{"a_carriage_return_in_the_folders_name", "old\rmac",
                                     "its path holds a line break"},
                      NotCarriedCase{"a_folder_name_that_is_not_utf8", "\xE9tudes",
                                     "its path is not UTF-8"}),
    RowName());

}  // namespace

}  // namespace larkspan
