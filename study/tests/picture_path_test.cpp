// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/picture_path.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Where each picture line leads, in a library holding pictures/a.jpg and
// "pictures/b.jpg " (a name that does end in a blank), and beside a folder
// elsewhere/ holding c.jpg. Paths are relative to the test's folder.
struct PathCase {
    const char* name;
    std::string line;      // as the step shows it; "@" stands for the test's folder
    std::string expected;  // the same
    bool withLibrary = true;
};

class PictureFileForTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PictureFileForTest, FindsThePicture) {
    const PathCase& c = GetParam();
    TempFolder folder;
    fs::create_directories(folder / "QNA" / "pictures");
    fs::create_directories(folder / "elsewhere");
    WriteFile(folder / "QNA" / "pictures" / "a.jpg", "");
    WriteFile(folder / "QNA" / "pictures" / "b.jpg ", "");
    WriteFile(folder / "elsewhere" / "c.jpg", "");
    const auto fill = [&](std::string text) {
        if (const std::size_t at = text.find('@'); at != std::string::npos) {
            text.replace(at, 1, folder.path().string());
        }
        return text;
    };
    EXPECT_EQ(PictureFileFor(fill(c.line), c.withLibrary ? folder / "QNA" : fs::path()),
              fs::path(fill(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureFileForTest,
    ::testing::Values(
        PathCase{"relative_path_is_in_the_library", "pictures/a.jpg", "@/QNA/pictures/a.jpg"},
        PathCase{"absolute_path_stays", "@/elsewhere/c.jpg", "@/elsewhere/c.jpg"},
        PathCase{"trailing_blanks_that_name_nothing_are_dropped", "pictures/a.jpg \t ",
                 "@/QNA/pictures/a.jpg"},
        PathCase{"trailing_blanks_of_an_absolute_path", "@/elsewhere/c.jpg  ", "@/elsewhere/c.jpg"},
        PathCase{"a_name_that_ends_in_a_blank_is_kept", "pictures/b.jpg ", "@/QNA/pictures/b.jpg "},
        PathCase{"a_missing_picture_stays_as_written", "pictures/gone.jpg ",
                 "@/QNA/pictures/gone.jpg "},
        PathCase{"leading_blanks_are_part_of_the_name", " pictures/a.jpg", "@/QNA/ pictures/a.jpg"},
        PathCase{"no_library_leaves_a_relative_path_alone", "pictures/a.jpg", "pictures/a.jpg",
                 false},
        PathCase{"an_empty_path_is_the_library_itself", "", "@/QNA/"}),
    RowName());

}  // namespace

}  // namespace larkspan
