// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/open_study.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "stepping/display_text.h"
#include "stepping/step.h"
#include "study/line_kind.h"
#include "study/load_study.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"
#include "testing/sanitizers.h"
#include "testing/study_lines.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;
using Outcome = OpenedStudy::Outcome;

constexpr std::string_view kOldStudy = "OLD:\r\nQ-old\r\n";

// Every file under `folder` with its content; a link by where it leads.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[name] = ReadFile(entry.path());
        } else {
            files[name] = "folder";
        }
    }
    return files;
}

// A program folder with a library, a current study and a folder of studies
// somewhere else.
class OpenStudyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(library / "pictures");
        WriteFile(library / "history.qna",
                  "HISTORY:\r\nQ-When\r\nA-1066\r\nP-pictures/ten.jpg\r\n");
        WriteFile(library / "pictures" / "ten.jpg", "the library's picture");
        WriteFile(program / "default.ini", kOldStudy);
        fs::create_directory(elsewhere);
    }

    // The study as the next start loads it.
    Form1State NextStart() const {
        Form1State state;
        LoadStudy(state, program);
        return state;
    }

    // The file the step asks for when it reaches the study's picture line.
    std::string PictureShownAtNextStart() const {
        Form1State state = NextStart();
        RecordingPlatform platform;
        for (long i = 0; i < state.List1.Count() && platform.pictureRequests.empty(); ++i) {
            StepForward(state, platform);
        }
        return platform.pictureRequests.empty() ? "" : platform.pictureRequests.back();
    }

    TempFolder root;
    const fs::path program = root / "program";
    const fs::path library = program / "QNA";
    const fs::path elsewhere = root / "studies";
};

TEST_F(OpenStudyTest, AStudyInTheLibraryOpensAsChoosingItDoes) {
    const OpenedStudy opened = OpenStudyFile(library / "history.qna", program);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_EQ(DescribeOpenedStudy(library / "history.qna", opened), "");
    EXPECT_EQ(ReadFile(program / "default.ini"), ReadFile(library / "history.qna"));
    const Form1State state = NextStart();
    EXPECT_EQ(state.Label2, "HISTORY:");
    EXPECT_EQ(state.List1.Count(), 4);
    EXPECT_EQ(PictureShownAtNextStart(), (library / "pictures" / "ten.jpg").string());
}

struct PictureCase {
    const char* name;
    const char* studyFolder;  // under the test's root
    const char* pictureLine;
    std::vector<const char*> filesBeside;  // relative to the study's folder
    // Where the step looks: beside the study, in the library, or as written.
    enum class Where { Beside, Library, AsWritten } where;
    const char* expectedPicture;  // relative to where
};

class OpenedPictureTest : public OpenStudyTest,
                          public ::testing::WithParamInterface<PictureCase> {};

TEST_P(OpenedPictureTest, ShowsThePictureThatLiesBesideTheStudy) {
    const PictureCase& c = GetParam();
    const fs::path folder = root / c.studyFolder;
    fs::create_directories(folder);
    for (const char* file : c.filesBeside) {
        fs::create_directories((folder / file).parent_path());
        WriteFile(folder / file, "a picture beside the study");
    }
    const fs::path study = folder / "anatomy.qna";
    WriteFile(study,
              std::string("ANATOMY:\r\nQ-The thigh bone\r\n") + c.pictureLine + "\r\nA-Femur\r\n");

    const OpenedStudy opened = OpenStudyFile(study, program);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_TRUE(opened.picturesLeftBehind.empty());

    const fs::path expected = c.where == PictureCase::Where::Beside ? folder / c.expectedPicture
                              : c.where == PictureCase::Where::Library
                                  ? library / c.expectedPicture
                                  : fs::path(c.expectedPicture);
    EXPECT_EQ(PictureShownAtNextStart(), expected.string());
    // Every other line is the study's own.
    std::vector<std::string> lines = Lines(NextStart().List1);
    ASSERT_EQ(lines.size(), 4u);
    lines.erase(lines.begin() + 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"ANATOMY:", "Q-The thigh bone", "A-Femur"}));
}

using Where = PictureCase::Where;
INSTANTIATE_TEST_SUITE_P(Table, OpenedPictureTest,
                         ::testing::Values(PictureCase{"a_relative_picture_beside_the_study",
                                                       "studies",
                                                       "P-pictures/femur.jpg",
                                                       {"pictures/femur.jpg"},
                                                       Where::Beside,
                                                       "pictures/femur.jpg"},
                                           PictureCase{"beside_the_study_before_the_library",
                                                       "studies",
                                                       "P-pictures/ten.jpg",
                                                       {"pictures/ten.jpg"},
                                                       Where::Beside,
                                                       "pictures/ten.jpg"},
                                           PictureCase{"only_in_the_library",
                                                       "studies",
                                                       "P-pictures/ten.jpg",
                                                       {},
                                                       Where::Library,
                                                       "pictures/ten.jpg"},
                                           PictureCase{"nowhere_is_looked_for_in_the_library",
                                                       "studies",
                                                       "P-pictures/gone.jpg",
                                                       {},
                                                       Where::Library,
                                                       "pictures/gone.jpg"},
                                           PictureCase{"an_absolute_path_as_written",
                                                       "studies",
                                                       "P-/nowhere/femur.jpg",
                                                       {"nowhere/femur.jpg"},
                                                       Where::AsWritten,
                                                       "/nowhere/femur.jpg"},
                                           PictureCase{"trailing_blanks_left_by_an_editor",
                                                       "studies",
                                                       "P-pictures/femur.jpg \t",
                                                       {"pictures/femur.jpg"},
                                                       Where::Beside,
                                                       "pictures/femur.jpg"},
                                           PictureCase{"markers_inside_the_path_are_removed_first",
                                                       "studies",
                                                       "P-pictures/Q-A/femur.jpg",
                                                       {"pictures/A/femur.jpg"},
                                                       Where::Beside,
                                                       "pictures/A/femur.jpg"},
                                           PictureCase{"a_folder_whose_name_holds_markers",
                                                       "AP-Biology/Q-A-P-QQ--",
                                                       "P-pictures/femur.jpg",
                                                       {"pictures/femur.jpg"},
                                                       Where::Beside,
                                                       "pictures/femur.jpg"}),
                         RowName());

TEST_F(OpenStudyTest, ThePinnedStudyKeepsEveryLineAsItWasRead) {
    fs::create_directory(elsewhere / "pictures");
    WriteFile(elsewhere / "pictures" / "femur.jpg", "a picture");
    // Windows-1252 in one line, a blank line, and no line end at the end.
    const std::string text = "ANATOMY:\r\nQ-Caf\xE9\r\n\r\nP-pictures/femur.jpg\r\nA-last";
    WriteFile(elsewhere / "anatomy.qna", text);
    ASSERT_EQ(OpenStudyFile(elsewhere / "anatomy.qna", program).outcome, Outcome::Opened);

    std::vector<std::string> expected = Lines(DecodeStudyLines(text));
    expected[3] = "P-" + (elsewhere / "pictures" / "femur.jpg").string();
    EXPECT_EQ(Lines(NextStart().List1), expected);
}

// A picture whose path one line of the current study cannot hold is not
// carried: its line is written as it was, so the step looks for it in the
// library, and the user is told which picture that is.
struct UncarriedCase {
    const char* name;
    const char* studyFolder;  // under the test's root
};

class UncarriedPictureTest : public OpenStudyTest,
                             public ::testing::WithParamInterface<UncarriedCase> {};

TEST_P(UncarriedPictureTest, IsLookedForInTheLibraryAndNamed) {
    const fs::path folder = root / GetParam().studyFolder;
    fs::create_directories(folder / "pictures");
    WriteFile(folder / "pictures" / "ten.jpg", "a picture beside the study");
    WriteFile(folder / "pictures" / "one.jpg", "another picture beside the study");
    const std::string study = "NUMBERS:\r\nQ-Ten\r\nP-pictures/ten.jpg\r\nP-pictures/one.jpg\r\n";
    WriteFile(folder / "numbers.qna", study);

    const OpenedStudy opened = OpenStudyFile(folder / "numbers.qna", program);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_EQ(opened.picturesLeftBehind,
              (std::vector<std::string>{"pictures/ten.jpg", "pictures/one.jpg"}));
    EXPECT_EQ(ReadFile(program / "default.ini"), study);
    EXPECT_EQ(NextStart().List1.Count(), 4);
    EXPECT_EQ(PictureShownAtNextStart(), (library / "pictures" / "ten.jpg").string());
    EXPECT_EQ(DescribeOpenedStudy(folder / "numbers.qna", opened),
              "Larkspan opened the study \"" + (folder / "numbers.qna").string() +
                  "\", but cannot show the pictures \"pictures/ten.jpg\" and "
                  "\"pictures/one.jpg\" from beside it: the name of its folder holds a line "
                  "break or bytes that are not UTF-8, which a line of the current study cannot "
                  "hold. It looks for them in the library instead.");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UncarriedPictureTest,
    ::testing::Values(UncarriedCase{"a_folder_name_with_an_lf", "stu\ndies"},
                      UncarriedCase{"a_folder_name_with_a_cr", "stu\rdies"},
                      UncarriedCase{"a_folder_name_with_a_cr_lf", "a/stu\r\ndies/b"},
                      UncarriedCase{"a_folder_name_that_is_not_utf8", "\xE9tudes"}),
    RowName());

TEST(DescribeOpenedStudyTest, NamesFiveUncarriedPicturesAndCountsTheRest) {
    OpenedStudy opened;
    opened.picturesLeftBehind = {"a.jpg"};
    EXPECT_EQ(DescribeOpenedStudy("/s/x.qna", opened),
              "Larkspan opened the study \"/s/x.qna\", but cannot show the picture \"a.jpg\" "
              "from beside it: the name of its folder holds a line break or bytes that are not "
              "UTF-8, which a line of the current study cannot hold. It looks for the picture in "
              "the library instead.");
    opened.picturesLeftBehind = {"1", "2", "3", "4", "5", "6", "7"};
    EXPECT_NE(DescribeOpenedStudy("/s/x.qna", opened)
                  .find("the pictures \"1\", \"2\", \"3\", \"4\", \"5\" and 2 more from "),
              std::string::npos);
}

// The first line is the study's name, shown as its title, whatever it
// says; only the lines after it are carried.
TEST_F(OpenStudyTest, TheTitleIsWrittenAsItWasReadEvenWhenItLooksLikeAPicture) {
    WriteFile(elsewhere / "pic.jpg", "a picture beside the study");
    WriteFile(elsewhere / "odd.qna", "P-pic.jpg\r\nQ-x\r\nP-pic.jpg\r\n");
    ASSERT_EQ(OpenStudyFile(elsewhere / "odd.qna", program).outcome, Outcome::Opened);
    const Form1State state = NextStart();
    EXPECT_EQ(state.Label2, "P-pic.jpg");
    EXPECT_EQ(
        Lines(state.List1),
        (std::vector<std::string>{"P-pic.jpg", "Q-x", "P-" + (elsewhere / "pic.jpg").string()}));
}

// Every path of a study in the library names the library's own study: it
// is copied as choosing it copies it, byte for byte, and shows the
// library's pictures, even where a picture of the same name lies beside the
// path it was named by.
struct LibraryPathCase {
    const char* name;
    // Gives the path that names library/history.qna; `root` is the test's.
    std::function<fs::path(const fs::path& root, const fs::path& library)> name_it;
};

class LibraryPathTest : public OpenStudyTest,
                        public ::testing::WithParamInterface<LibraryPathCase> {};

TEST_P(LibraryPathTest, OpensAsTheLibrarysOwnStudy) {
    fs::create_directories(elsewhere / "pictures");
    WriteFile(elsewhere / "pictures" / "ten.jpg", "a picture beside the link");
    const fs::path named = GetParam().name_it(root.path(), library);
    ASSERT_EQ(fs::canonical(named), fs::canonical(library / "history.qna"));

    const OpenedStudy opened = OpenStudyFile(named, program);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_EQ(ReadFile(program / "default.ini"), ReadFile(library / "history.qna"));
    EXPECT_EQ(PictureShownAtNextStart(), (library / "pictures" / "ten.jpg").string());
    EXPECT_EQ(FindPictureBesideStudy("pictures/ten.jpg", named, library), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryPathTest,
    ::testing::Values(LibraryPathCase{"through_dot_dot",
                                      [](const fs::path& root, const fs::path&) {
                                          return root / "studies" / ".." / "program" / "QNA" /
                                                 "history.qna";
                                      }},
                      LibraryPathCase{"through_a_link_to_the_library",
                                      [](const fs::path& root, const fs::path& library) {
                                          fs::create_directory_symlink(
                                              library, root / "studies" / "library");
                                          return root / "studies" / "library" / "history.qna";
                                      }},
                      LibraryPathCase{"through_a_link_to_the_study",
                                      [](const fs::path& root, const fs::path& library) {
                                          fs::create_symlink(library / "history.qna",
                                                             root / "studies" / "history.qna");
                                          return root / "studies" / "history.qna";
                                      }}),
    RowName());

// The markers a step removes from a picture's path come back whatever they
// are next to: every path of up to seven of "Q", "A", "P", "-" and "x".
TEST(PictureLineNamingTest, EveryPathOfMarkersIsGivenBackByTheStep) {
    constexpr std::string_view kLetters = "QAP-x";
    long failed = 0;
    std::string first;
    std::vector<std::size_t> digits;
    for (std::size_t length = 0; length <= 7; ++length) {
        digits.assign(length, 0);
        for (bool more = true; more;) {
            std::string path = "/";
            for (const std::size_t digit : digits) {
                path += kLetters[digit];
            }
            const std::optional<std::string> line = PictureLineNaming(path);
            if (!line || ClassifyLine(*line) != LineKind::Picture ||
                RemovePrefixes(*line) != path) {
                if (failed++ == 0) {
                    first = path;
                }
            }
            more = false;
            for (std::size_t& digit : digits) {
                if (++digit < kLetters.size()) {
                    more = true;
                    break;
                }
                digit = 0;
            }
        }
    }
    EXPECT_EQ(failed, 0) << "the first: " << first;
}

TEST(PictureLineNamingTest, NoLineNamesAPathWithALineBreakOrBytesThatAreNotUtf8) {
    EXPECT_EQ(PictureLineNaming("/studies/ten.jpg"), "P-/studies/ten.jpg");
    EXPECT_EQ(PictureLineNaming("/stu\ndies/ten.jpg"), std::nullopt);
    EXPECT_EQ(PictureLineNaming("/stu\rdies/ten.jpg"), std::nullopt);
    EXPECT_EQ(PictureLineNaming("/\xE9tudes/ten.jpg"), std::nullopt);
    EXPECT_EQ(PictureLineNaming("/\xC3\xA9tudes/ten.jpg"), "P-/\xC3\xA9tudes/ten.jpg");
}

TEST_F(OpenStudyTest, ComesBackAtEveryStartUntilAnotherIsChosen) {
    WriteFile(elsewhere / "anatomy.qna", "ANATOMY:\nQ-The thigh bone\n");
    ASSERT_EQ(OpenStudyFile(elsewhere / "anatomy.qna", program).outcome, Outcome::Opened);
    fs::remove(elsewhere / "anatomy.qna");
    EXPECT_EQ(NextStart().Label2, "ANATOMY:");
    EXPECT_EQ(NextStart().Label2, "ANATOMY:");
}

TEST_F(OpenStudyTest, NothingInTheLibraryIsWritten) {
    // The current study is a link to a library file, and the study opened
    // has the name of another one.
    fs::remove(program / "default.ini");
    fs::create_symlink(library / "history.qna", program / "default.ini");
    WriteFile(elsewhere / "history.qna", "OTHER HISTORY:\nQ-When\nP-pictures/ten.jpg\n");
    fs::create_directory(elsewhere / "pictures");
    WriteFile(elsewhere / "pictures" / "ten.jpg", "another picture");
    const auto before = Snapshot(library);

    ASSERT_EQ(OpenStudyFile(elsewhere / "history.qna", program).outcome, Outcome::Opened);
    EXPECT_EQ(Snapshot(library), before);
    EXPECT_FALSE(fs::is_symlink(program / "default.ini"));
    EXPECT_EQ(NextStart().Label2, "OTHER HISTORY:");
}

struct FailureCase {
    const char* name;
    // Lays out what is opened, as root/name; returns it.
    std::function<fs::path(const fs::path& root)> make;
    Outcome outcome;
    const char* told;  // what the user is told, after the study's name; ROOT is the root
};

class OpenFailureTest : public OpenStudyTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, ChangesNothingAndSaysWhy) {
    const FailureCase& c = GetParam();
    const fs::path study = c.make(root.path());
    const auto before = Snapshot(program);

    const OpenedStudy opened = OpenStudyFile(study, program);
    EXPECT_EQ(opened.outcome, c.outcome);
    EXPECT_EQ(Snapshot(program), before);
    std::string told = c.told;
    if (const std::size_t at = told.find("ROOT"); at != std::string::npos) {
        told.replace(at, 4, root.path().string());
    }
    EXPECT_EQ(DescribeOpenedStudy(study, opened), "Larkspan cannot open the study \"" +
                                                      study.string() + "\": " + told +
                                                      "\rIt shows the study chosen last instead.");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureTest,
    ::testing::Values(
        FailureCase{"missing", [](const fs::path& root) { return root / "gone.qna"; },
                    Outcome::Missing, "there is no such file."},
        FailureCase{"a_folder",
                    [](const fs::path& root) {
                        fs::create_directory(root / "folder.qna");
                        return root / "folder.qna";
                    },
                    Outcome::Folder, "it is a folder, not a study file."},
        FailureCase{"a_fifo",
                    [](const fs::path& root) {
                        ::mkfifo((root / "fifo.qna").c_str(), 0600);
                        return root / "fifo.qna";
                    },
                    Outcome::NotAFile, "it is not a file."},
        FailureCase{"empty",
                    [](const fs::path& root) {
                        WriteFile(root / "empty.qna", "");
                        return root / "empty.qna";
                    },
                    Outcome::Empty, "it is empty."},
        FailureCase{"only_a_byte_order_mark",
                    [](const fs::path& root) {
                        WriteFile(root / "bom.qna", "\xEF\xBB\xBF");
                        return root / "bom.qna";
                    },
                    Outcome::Empty, "it is empty."},
        FailureCase{"too_big",
                    [](const fs::path& root) {
                        WriteFile(root / "big.qna", "BIG:\n");
                        fs::resize_file(root / "big.qna", kLargestStudyBytes + 1);
                        return root / "big.qna";
                    },
                    Outcome::TooBig, "it is bigger than 256 MiB, more than a study may be."},
        FailureCase{"the_current_study_cannot_be_replaced",
                    [](const fs::path& root) {
                        fs::remove(root / "program" / "default.ini");
                        fs::create_directories(root / "program" / "default.ini" / "inside");
                        WriteFile(root / "fine.qna", "FINE:\nQ-x\n");
                        return root / "fine.qna";
                    },
                    Outcome::NotCopied,
                    "the current study, \"ROOT/program/default.ini\", cannot be replaced."},
        FailureCase{"the_current_study_cannot_be_replaced_by_one_with_pictures_beside_it",
                    [](const fs::path& root) {
                        fs::remove(root / "program" / "default.ini");
                        fs::create_directories(root / "program" / "default.ini" / "inside");
                        fs::create_directory(root / "pictures");
                        WriteFile(root / "pictures" / "femur.jpg", "a picture");
                        WriteFile(root / "fine.qna", "FINE:\nQ-x\nP-pictures/femur.jpg\n");
                        return root / "fine.qna";
                    },
                    Outcome::NotCopied,
                    "the current study, \"ROOT/program/default.ini\", cannot be replaced."}),
    RowName());

// The study is read once, and what that read found is what is judged and
// what is written, however the file changes before the current study is
// written: the test's reader changes it as soon as it has read it.
struct ChangingStudyCase {
    const char* name;
    std::optional<std::string> atTheRead;  // nothing: the read is refused
    // Lays out what the file is from then on.
    std::function<void(const fs::path& study)> change;
    Outcome outcome;
    std::string currentStudy;  // default.ini afterwards
    const char* told;          // what the user is told, after the study's name
};

class ChangingStudyTest : public OpenStudyTest,
                          public ::testing::WithParamInterface<ChangingStudyCase> {};

TEST_P(ChangingStudyTest, WritesWhatWasJudged) {
    const ChangingStudyCase& c = GetParam();
    const fs::path study = elsewhere / "anatomy.qna";
    WriteFile(study, "ANATOMY:\r\nQ-as it was before the read\r\n");
    int reads = 0;
    const auto read = [&](const fs::path& file) -> std::optional<std::string> {
        if (reads++ > 0) {
            return ReadStudyBytes(file);
        }
        c.change(file);
        return c.atTheRead;
    };

    const OpenedStudy opened = OpenStudyFile(study, program, read);
    EXPECT_EQ(opened.outcome, c.outcome);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(ReadFile(program / "default.ini"), c.currentStudy);
    const std::string told = DescribeOpenedStudy(study, opened);
    EXPECT_EQ(told.empty() ? "" : told.substr(told.find(": ") + 2), c.told);
}

constexpr std::string_view kJudged = "ANATOMY:\r\nQ-The thigh bone\r\nA-Femur\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ChangingStudyTest,
    ::testing::Values(ChangingStudyCase{"a_study_emptied_after_its_read", std::string(kJudged),
                                        [](const fs::path& study) { WriteFile(study, ""); },
                                        Outcome::Opened, std::string(kJudged), ""},
                      ChangingStudyCase{"a_study_that_grows_past_the_largest_after_its_read",
                                        std::string(kJudged),
                                        [](const fs::path& study) {
                                            fs::resize_file(study,
                                                            kLargestStudyBytes + 1);  // sparse
                                        },
                                        Outcome::Opened, std::string(kJudged), ""},
                      ChangingStudyCase{"empty_at_its_read_and_a_study_after", "",
                                        [](const fs::path& study) { WriteFile(study, kJudged); },
                                        Outcome::Empty, std::string(kOldStudy),
                                        "it is empty.\rIt shows the study chosen last instead."},
                      ChangingStudyCase{
                          "refused_at_its_read_and_a_study_after", std::nullopt,
                          [](const fs::path& study) { WriteFile(study, kJudged); },
                          Outcome::Unreadable, std::string(kOldStudy),
                          "it cannot be read.\rIt shows the study chosen last instead."}),
    RowName());

// A study there is no memory for is one that cannot be read: the open's one
// read must come to that answer, and not end the program.
TEST_F(OpenStudyTest, AStudyThereIsNoMemoryForChangesNothingAndSaysItCannotBeRead) {
#if defined(LARKSPAN_ADDRESS_SANITIZER) || defined(LARKSPAN_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizers need more address space than the test allows";
#endif
    WriteFile(elsewhere / "huge.qna", "HUGE:\r\nQ-a\r\n" + std::string(64 << 20, 'x'));
    const auto before = Snapshot(program);
    EXPECT_EQ(RunShortOfMemory([&](ChildChecks& checks) {
                  checks.Expect(
                      OpenStudyFile(elsewhere / "huge.qna", program).outcome == Outcome::Unreadable,
                      "the study is unreadable");
              }),
              "");
    EXPECT_EQ(Snapshot(program), before);
}

TEST_F(OpenStudyTest, AStudyWithoutReadPermissionChangesNothingAndSaysWhy) {
    OpenToEveryone(root.path());
    OpenToEveryone(program);
    OpenToEveryone(program / "default.ini");
    WriteFile(elsewhere / "secret.qna", "SECRET:\nQ-x\n");
    OpenToEveryone(elsewhere);
    fs::permissions(elsewhere / "secret.qna", fs::perms::none);
    const fs::path study = elsewhere / "secret.qna";
    EXPECT_EQ(
        RunUnprivileged([&](ChildChecks& checks) {
            const OpenedStudy opened = OpenStudyFile(study, program);
            checks.Expect(opened.outcome == Outcome::Unreadable, "it is unreadable");
            checks.Expect(ReadFile(program / "default.ini") == kOldStudy,
                          "the current study stays");
            checks.Expect(
                DescribeOpenedStudy(study, opened).find("it cannot be read (Permission denied).") !=
                    std::string::npos,
                "the system's reason is told");
        }),
        "");
}

}  // namespace

}  // namespace larkspan
