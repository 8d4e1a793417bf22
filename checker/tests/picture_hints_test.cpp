// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Picture paths as people write them: what the checker says is the likely
// fix, and the file that matches when there is one.

#include <gtest/gtest.h>

#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

class PictureHintTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(PictureHintTest, SaysTheLikelyFix) {
    ExpectFindings(GetParam());
}

// The finding for line 3, a picture missing at `at`, followed by `hint`.
std::string Missing(std::string_view at, std::string_view hint) {
    return "s.qna:3: error: no picture at \"" + std::string(at) +
           "\": the step cannot show it, and shows the notice that the picture is not "
           "available" +
           std::string(hint) + " [picture-missing]";
}

void InLibrary(const CheckFixture& f, const fs::path& name) {
    Picture(f.library / name, "Shown 600x420");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureHintTest,
    ::testing::Values(
        CheckCase{"a_windows_path_to_a_picture_in_the_library",
                  "T\nQ-q\nP-C:\\Users\\me\\Pictures\\scan1.jpg\n",
                  {Missing("{lib}/C:\\Users\\me\\Pictures\\scan1.jpg",
                           "; it is a Windows path, which names nothing on this computer: there "
                           "is a picture of that name at \"{lib}/pictures/scan1.jpg\": write "
                           "\"P-pictures/scan1.jpg\"")},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/scan1.jpg"); }},
        CheckCase{"a_windows_path_to_a_picture_that_is_nowhere",
                  "T\nQ-q\nP-D:/photos/heart.jpg\n",
                  {Missing("{lib}/D:/photos/heart.jpg",
                           "; it is a Windows path, which names nothing on this computer: put "
                           "the picture in the library's folder \"pictures\" and write "
                           "\"P-pictures/heart.jpg\"")}},
        CheckCase{"backslashes_between_folders",
                  "T\nQ-q\nP-pictures\\heart.jpg\n",
                  {Missing("{lib}/pictures\\heart.jpg",
                           "; folders are divided by \"/\", not \"\\\": write "
                           "\"P-pictures/heart.jpg\", which names a file that is there")},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/heart.jpg"); }},
        CheckCase{"a_tilde_for_the_home_folder",
                  "T\nQ-q\nP-~/photos/heart.jpg\n",
                  {Missing("{lib}/~/photos/heart.jpg",
                           "; Larkspan does not read \"~\" as the home folder: write "
                           "\"P-{home}/photos/heart.jpg\", which names a file that is there")},
                  [](const CheckFixture& f) {
                      Picture(f.home / "photos" / "heart.jpg", "Shown 600x420");
                  }},
        CheckCase{"a_web_address_of_a_file",
                  "T\nQ-q\nP-file://{home}/my%20photos/heart.jpg\n",
                  {Missing("{lib}/file://{home}/my%20photos/heart.jpg",
                           "; it is a web address, not a path: write \"P-{home}/my "
                           "photos/heart.jpg\", which names a file that is there")},
                  [](const CheckFixture& f) {
                      Picture(f.home / "my photos" / "heart.jpg", "Shown 600x420");
                  }},
        CheckCase{"quotes_left_by_copy_as_path",
                  "T\nQ-q\nP-\"{home}/heart.jpg\"\n",
                  {Missing("{lib}/\"{home}/heart.jpg\"",
                           "; the path is in quotes, as \"Copy as path\" leaves it: write "
                           "\"P-{home}/heart.jpg\", which names a file that is there")},
                  [](const CheckFixture& f) { Picture(f.home / "heart.jpg", "Shown 600x420"); }},
        CheckCase{"a_blank_after_the_marker",
                  "T\nQ-q\nP- pictures/heart.jpg\n",
                  {Missing("{lib}/ pictures/heart.jpg",
                           "; a blank follows \"P-\": write \"P-pictures/heart.jpg\", which names "
                           "a file that is there")},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/heart.jpg"); }},
        CheckCase{"the_letter_case_of_an_extension",
                  "T\nQ-q\nP-pictures/Scan001.JPG\n",
                  {Missing("{lib}/pictures/Scan001.JPG",
                           "; letter case counts in a name: write \"P-pictures/scan001.jpg\", "
                           "which names a file that is there")},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/scan001.jpg"); }},
        CheckCase{"the_letter_case_of_a_folder",
                  "T\nQ-q\nP-Photos/scan001.jpg\n",
                  {Missing("{lib}/Photos/scan001.jpg",
                           "; letter case counts in a name: write \"P-photos/scan001.jpg\", "
                           "which names a file that is there")},
                  [](const CheckFixture& f) { InLibrary(f, "photos/scan001.jpg"); }},
        // "é" as "e" and a combining acute accent, as macOS names files,
        // where the file's name has the one character.
        CheckCase{"a_decomposed_name_for_a_composed_one",
                  "T\nQ-q\nP-pictures/cafe\xCC\x81.jpg\n",
                  {Missing("{lib}/pictures/cafe\xCC\x81.jpg",
                           "; the accents of the name are typed otherwise than in the file's "
                           "name (composed and decomposed Unicode look the same but differ): "
                           "write \"P-pictures/caf\xC3\xA9.jpg\", which names a file that is "
                           "there")},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/caf\xC3\xA9.jpg"); }},
        CheckCase{"a_picture_beside_the_study_under_another_case",
                  "T\nQ-q\nP-pictures/Beside.JPG\n",
                  {Missing("{lib}/pictures/Beside.JPG\", nor beside the study, at "
                           "\"{studies}/pictures/Beside.JPG",
                           "; there is one beside the study, at \"{studies}/pictures/beside.jpg\": "
                           "copy it into the library with the study and write "
                           "\"P-pictures/beside.jpg\"")},
                  [](const CheckFixture& f) {
                      Picture(f.studies / "pictures" / "beside.jpg", "Shown 600x420");
                  },
                  false},
        CheckCase{"a_picture_in_the_library_for_a_study_outside_it",
                  "T\nQ-q\nP-pictures/both.jpg\n",
                  {},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/both.jpg"); },
                  false},
        // A file outside the study's folder is no picture to copy into the
        // library, whatever the path climbs to.
        CheckCase{"a_path_that_climbs_out_of_the_study_folder",
                  "T\nQ-q\nP-../outside/Secret.jpg\n",
                  {Missing("{lib}/../outside/Secret.jpg\", nor beside the study, at "
                           "\"{studies}/../outside/Secret.jpg",
                           "")},
                  [](const CheckFixture& f) {
                      Picture(f.root / "outside" / "secret.jpg", "Shown 600x420");
                  },
                  false},
        CheckCase{"a_relative_picture_is_looked_for_in_the_library",
                  "T\nQ-q\nP-pictures/here.jpg\n",
                  {Missing("{lib}/pictures/here.jpg", "")},
                  [](const CheckFixture& f) {
                      // Beside the program, where the window used to look.
                      Picture(f.library.parent_path() / "pictures" / "here.jpg", "Shown 600x420");
                  }},
        CheckCase{"an_absolute_path_is_taken_as_it_is",
                  "T\nQ-q\nP-/nowhere/at/all.jpg\n",
                  {Missing("/nowhere/at/all.jpg", "")}},
        CheckCase{"trailing_blanks_that_name_nothing_are_dropped",
                  "T\nQ-q\nP-pictures/ok.jpg \t\n",
                  {},
                  [](const CheckFixture& f) { InLibrary(f, "pictures/ok.jpg"); }},
        // The suggested line keeps the folder's "Q-" through the step's
        // removal of markers, which "P-Q-A/slide.jpg" would not.
        CheckCase{"a_folder_named_like_markers",
                  "T\nQ-q\nP-Q-A/slide.jpg\n",
                  {"s.qna:3:3: warning: \"Q-\" in the path is removed: the picture is looked "
                   "for at \"A/slide.jpg\" [marker-removed]",
                   Missing("{lib}/A/slide.jpg",
                           "; there is a picture of that name at \"{lib}/Q-A/slide.jpg\": write "
                           "\"P-QQ--A/slide.jpg\"")},
                  [](const CheckFixture& f) { InLibrary(f, "Q-A/slide.jpg"); }},
        CheckCase{"a_picture_on_the_web",
                  "T\nQ-q\nP-https://example.org/img/heart%20big.jpg?size=2\n",
                  {Missing("{lib}/https://example.org/img/heart%20big.jpg?size=2",
                           "; it is a web address: Larkspan shows only pictures on this computer: "
                           "save the picture into the library's folder \"pictures\" and write "
                           "\"P-pictures/heart big.jpg\"")}},
        // The system reads a path only up to a NUL: "/" is there, but no
        // line names it with one.
        CheckCase{"a_path_with_a_nul_names_no_file",
                  std::string("T\nQ-q\nP-\\\0x.jpg\n", 15),
                  {Missing("{lib}/\\\xEF\xBF\xBDx.jpg", "")}},
        CheckCase{"a_marker_in_a_picture_path",
                  "T\nQ-q\nP-pictures/Q-A/x.jpg\n",
                  {"s.qna:3:12: warning: \"Q-\" in the path is removed: the picture is looked "
                   "for at \"pictures/A/x.jpg\" [marker-removed]",
                   Missing("{lib}/pictures/A/x.jpg", "")}}),
    RowName());

}  // namespace

}  // namespace larkspan
