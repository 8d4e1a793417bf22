// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The picture the checker judges is the one the window asks for, once the
// study is opened by its name, whatever lies beside it and in the library.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/study_check.h"
#include "stepping/step.h"
#include "study/load_study.h"
#include "study/open_study.h"
#include "testing/recording_platform.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Where the window and the checker look for the picture of a study opened
// by its name.
struct AgreementCase {
    const char* name;
    const char* studyFolder;  // under the test's root
    const char* pictureLine;
    std::vector<const char*> filesBeside;     // relative to the study's folder
    std::vector<const char*> filesInLibrary;  // relative to the library
    // Named as "anatomy.qna" from its own folder, not by its whole path.
    bool namedFromItsFolder = false;
};

class AgreesWithTheWindowTest : public ::testing::TestWithParam<AgreementCase> {
protected:
    TempFolder root;
    const fs::path program = root / "program";
    const fs::path library = program / "QNA";
};

TEST_P(AgreesWithTheWindowTest, JudgesThePictureTheWindowAsksFor) {
    const AgreementCase& c = GetParam();
    const fs::path folder = root / c.studyFolder;
    fs::create_directories(library);
    fs::create_directories(folder);
    for (const char* file : c.filesBeside) {
        fs::create_directories((folder / file).parent_path());
        WriteFile(folder / file, "a picture beside the study");
    }
    for (const char* file : c.filesInLibrary) {
        fs::create_directories((library / file).parent_path());
        WriteFile(library / file, "a picture in the library");
    }
    WriteFile(program / "default.ini", "OLD:\nQ-old\n");
    const fs::path study = folder / "anatomy.qna";
    WriteFile(study, std::string("ANATOMY:\nQ-The thigh bone\n") + c.pictureLine + "\nA-Femur\n");

    std::vector<std::string> judged;
    const CheckSettings settings{library,
                                 [&](const fs::path& file) {
                                     judged.push_back(file.string());
                                     return PictureFacts{PictureVerdict::Shown, 600, 420};
                                 },
                                 false};
    {
        std::optional<InFolder> inFolder;
        if (c.namedFromItsFolder) {
            inFolder.emplace(folder);
        }
        const fs::path named = c.namedFromItsFolder ? fs::path(study.filename()) : study;
        CheckStudyFile(named, settings);
        ASSERT_EQ(OpenStudyFile(named, program).outcome, OpenedStudy::Outcome::Opened);
    }
    Form1State state;
    LoadStudy(state, program);
    RecordingPlatform platform;
    for (long i = 0; i < state.List1.Count(); ++i) {
        StepForward(state, platform);
    }
    EXPECT_EQ(judged, platform.pictureRequests);
    EXPECT_EQ(judged.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AgreesWithTheWindowTest,
    ::testing::Values(
        AgreementCase{
            "beside_the_study", "studies", "P-pictures/femur.jpg", {"pictures/femur.jpg"}, {}},
        AgreementCase{"beside_the_study_and_in_the_library",
                      "studies",
                      "P-pictures/femur.jpg",
                      {"pictures/femur.jpg"},
                      {"pictures/femur.jpg"}},
        AgreementCase{
            "in_the_library_only", "studies", "P-pictures/femur.jpg", {}, {"pictures/femur.jpg"}},
        AgreementCase{"nowhere", "studies", "P-pictures/femur.jpg", {}, {}},
        AgreementCase{"trailing_blanks_left_by_an_editor",
                      "studies",
                      "P-pictures/femur.jpg \t",
                      {"pictures/femur.jpg"},
                      {}},
        AgreementCase{"markers_inside_the_path",
                      "studies",
                      "P-pictures/Q-A/femur.jpg",
                      {"pictures/A/femur.jpg"},
                      {}},
        AgreementCase{"a_path_that_climbs_out_of_the_study_folder",
                      "studies",
                      "P-../outside/femur.jpg",
                      {"../outside/femur.jpg"},
                      {}},
        AgreementCase{
            "an_absolute_path", "studies", "P-/nowhere/femur.jpg", {"nowhere/femur.jpg"}, {}},
        // Its path cannot be written in the current study, so the window
        // looks in the library.
        AgreementCase{"beside_a_study_in_a_folder_whose_name_is_not_utf8",
                      "\xE9tudes",
                      "P-pictures/femur.jpg",
                      {"pictures/femur.jpg"},
                      {}},
        AgreementCase{"a_study_in_the_library",
                      "program/QNA",
                      "P-pictures/femur.jpg",
                      {"pictures/femur.jpg"},
                      {}},
        AgreementCase{"a_study_named_from_its_own_folder",
                      "studies",
                      "P-pictures/femur.jpg",
                      {"pictures/femur.jpg"},
                      {},
                      true}),
    RowName());

}  // namespace

}  // namespace larkspan
