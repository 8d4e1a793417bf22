// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/open_study.h"

#include <functional>
#include <map>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "stepping/step.h"
#include "study/load_study.h"
#include "study/study_text.h"
#include "testing/child_process.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"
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
    EXPECT_EQ(opened.picturesLeftBehind, 0);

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

TEST_F(OpenStudyTest, PicturesInAFolderThatIsNotUtf8AreLookedForInTheLibrary) {
    const fs::path folder = root / "\xE9tudes";
    fs::create_directories(folder / "pictures");
    WriteFile(folder / "pictures" / "ten.jpg", "a picture");
    WriteFile(folder / "numbers.qna", "NUMBERS:\nQ-Ten\nP-pictures/ten.jpg\n");

    const OpenedStudy opened = OpenStudyFile(folder / "numbers.qna", program);
    EXPECT_EQ(opened.outcome, Outcome::Opened);
    EXPECT_EQ(opened.picturesLeftBehind, 1);
    EXPECT_EQ(ReadFile(program / "default.ini"), "NUMBERS:\nQ-Ten\nP-pictures/ten.jpg\n");
    EXPECT_EQ(PictureShownAtNextStart(), (library / "pictures" / "ten.jpg").string());
    EXPECT_NE(DescribeOpenedStudy(folder / "numbers.qna", opened).find("not UTF-8"),
              std::string::npos);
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

// The load finds no lines in a study there is no memory for, and the open
// then reads it once more to say why: that read too must come to an answer.
TEST_F(OpenStudyTest, AStudyThereIsNoMemoryForChangesNothingAndSaysItCannotBeRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the test allows";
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
