// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// --fix: what it rewrites, in the file's own character set and line ends,
// and what it leaves alone; the study it leaves checks clean of what it
// fixed, and fixing it again changes nothing.

#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "checker/command_line.h"
#include "checker/tests/check_fixture.h"
#include "study/study_text.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

struct FixCase {
    const char* name;
    std::string study;  // "{lib}" stands for the library
    std::string fixed;  // the file's bytes after --fix
    std::function<void(const CheckFixture&)> layOut = [](const CheckFixture&) {};
};

class FixTest : public ::testing::TestWithParam<FixCase> {
protected:
    struct Run {
        int status;
        std::string out;
        std::string err;
    };

    Run Check(const std::vector<std::string>& arguments) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCheck(arguments, setup, in, out, err);
        return {status, out.str(), err.str()};
    }

    CheckFixture fixture;
    CheckerSetup setup{{fixture.library, FakeInspect}, "1.2.3", "Copyright (C) the makers"};
};

TEST_P(FixTest, RewritesWhatItIsSureOfAndNothingElse) {
    const FixCase& c = GetParam();
    c.layOut(fixture);
    const fs::path file = fixture.library / "s.qna";
    WriteFile(file, fixture.Expand(c.study));
    const std::string before = ReadFile(file);
    const Run dryRun = Check({"--fix", "--dry-run", file.string()});
    EXPECT_EQ(ReadFile(file), before) << "a dry run writes nothing";
    EXPECT_EQ(dryRun.out.empty(), before == fixture.Expand(c.fixed)) << dryRun.out;

    Check({"--fix", file.string()});
    EXPECT_EQ(ReadFile(file), fixture.Expand(c.fixed));
    // What was fixed is gone, and fixing again changes nothing.
    const Run again = Check({"--fix", "--dry-run", file.string()});
    EXPECT_EQ(again.out, "");
    Check({"--fix", file.string()});
    EXPECT_EQ(ReadFile(file), fixture.Expand(c.fixed));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixTest,
    ::testing::Values(
        FixCase{"a_foreign_marker", "T\nQ: How much\nA-2\n", "T\nQ-How much\nA-2\n"},
        FixCase{"a_lower_case_marker", "T\nq-how much\n", "T\nQ-how much\n"},
        FixCase{"a_blank_before_a_marker", "T\n  Q-q\n", "T\nQ-q\n"},
        FixCase{"a_no_break_space_before_a_marker", "T\n\xC2\xA0Q-q\n", "T\nQ-q\n"},
        FixCase{"lines_that_end_in_cr_cr_lf", "T\r\r\nQ-q\r\r\nA-a\r\r\n", "T\r\nQ-q\r\nA-a\r\n"},
        // Line ends converted more than twice: a fix that left "CR CR LF"
        // would have to be made again.
        FixCase{"a_longer_run_of_crs_before_an_lf", "T\r\r\r\nQ-q\r\n", "T\r\nQ-q\r\n"},
        // A blank line meant as one, and an advice that is not sure, stay.
        FixCase{"what_is_not_sure_stays", "T\r\nQ-q\r\n\r\nP-/nowhere/x.jpg\r\n# x\r\n",
                "T\r\nQ-q\r\n\r\nP-/nowhere/x.jpg\r\n# x\r\n"},
        FixCase{"a_picture_whose_file_was_found", "T\nQ-q\nP-pictures/Scan001.JPG\n",
                "T\nQ-q\nP-pictures/scan001.jpg\n",
                [](const CheckFixture& f) {
                    Picture(f.library / "pictures" / "scan001.jpg", "Shown 600x420");
                }},
        FixCase{"a_picture_in_a_folder_named_like_markers", "T\nQ-q\nP-Q-A/slide.jpg\n",
                "T\nQ-q\nP-QQ--A/slide.jpg\n",
                [](const CheckFixture& f) {
                    Picture(f.library / "Q-A" / "slide.jpg", "Shown 600x420");
                }},
        // The file's own bytes everywhere else: its byte order mark, its
        // line ends, and each line's character set.
        FixCase{"a_byte_order_mark_and_mixed_line_ends_stay",
                "\xEF\xBB\xBFT\r\nq-x\rA-y\nQ\xE2\x80\x93z", "\xEF\xBB\xBFT\r\nQ-x\rA-y\nQ-z"},
        FixCase{"a_line_of_windows_1252_stays_windows_1252", "T\r\nQ: caf\xE9\r\nA-\xE9t\xE9\r\n",
                "T\r\nQ-caf\xE9\r\nA-\xE9t\xE9\r\n"},
        FixCase{"utf16_stays_utf16", "\xFF\xFET\0\r\0\n\0q\0-\0x\0\r\0\r\0\n\0"s,
                "\xFF\xFET\0\r\0\n\0Q\0-\0x\0\r\0\n\0"s},
        // The teacher's study pasted from a word processor: dashes after
        // the letters, a no-break space, words for markers, CR CR LF.
        FixCase{
            "a_study_pasted_from_a_word_processor",
            "BIOLOGY\r\r\nQ\xE2\x80\x93What is a cell?\r\r\nA\xE2\x80\x94The smallest unit\r\r\n"
            "\xC2\xA0Q-What is DNA?\r\r\nQuestion: What is RNA?\r\r\nAnswer: A copy\r\r\n",
            "BIOLOGY\r\nQ-What is a cell?\r\nA-The smallest unit\r\nQ-What is DNA?\r\n"
            "Q-What is RNA?\r\nA-A copy\r\n"}),
    RowName());

class FixFileTest : public FixTest {};

TEST_F(FixFileTest, TheDryRunPrintsAUnifiedDifference) {
    const fs::path file = fixture.studies / "s.qna";
    WriteFile(file, "T\r\nQ-q\r\nA-a\r\nA-b\r\nA-c\r\nq-x\r\nA-d\r\n");
    const Run run = Check({"--fix", "--dry-run", file.string()});
    EXPECT_EQ(run.out, "--- " + file.string() + "\n+++ " + file.string() +
                           "\n"
                           "@@ -3,5 +3,5 @@\n"
                           " A-a\n"
                           " A-b\n"
                           " A-c\n"
                           "-q-x\n"
                           "+Q-x\n"
                           " A-d\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(FixFileTest, KeepsTheFilesMode) {
    const fs::path file = fixture.studies / "s.qna";
    WriteFile(file, "T\nq-x\n");
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    const Run run = Check({"--fix", file.string()});
    EXPECT_EQ(ReadFile(file), "T\nQ-x\n");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(run.err, "larkspan-check: " + file.string() + ": 1 line rewritten\n");
}

// Through a link only to a file in the link's own folder, which is then the
// file replaced; a link that leads elsewhere is refused, and so is a file
// of several names.
TEST_F(FixFileTest, WritesThroughALinkOnlyWithinItsFolder) {
    const fs::path real = fixture.studies / "real.qna";
    const fs::path near = fixture.studies / "near.qna";
    const fs::path far = fixture.library / "far.qna";
    WriteFile(real, "T\nq-x\n");
    fs::create_symlink("real.qna", near);
    fs::create_symlink(real, far);
    const Run refused = Check({"--fix", far.string()});
    EXPECT_EQ(ReadFile(real), "T\nq-x\n");
    EXPECT_EQ(refused.err, "larkspan-check: " + far.string() +
                               ": not fixed: it is a symbolic link to \"" + real.string() +
                               "\", outside the link's own folder, which --fix does not write "
                               "through; fix that file itself\n");
    const Run written = Check({"--fix", near.string()});
    EXPECT_EQ(ReadFile(real), "T\nQ-x\n");
    EXPECT_TRUE(fs::is_symlink(near));
    EXPECT_EQ(written.err, "larkspan-check: " + near.string() +
                               ": 1 line rewritten; written to the file the link leads to, \"" +
                               real.string() + "\"\n");

    const fs::path twice = fixture.studies / "twice.qna";
    WriteFile(twice, "T\nq-x\n");
    fs::create_hard_link(twice, fixture.studies / "other-name.qna");
    const Run hard = Check({"--fix", twice.string()});
    EXPECT_EQ(ReadFile(twice), "T\nq-x\n");
    EXPECT_EQ(hard.err, "larkspan-check: " + twice.string() +
                            ": not fixed: it has other names (hard links), which a file written "
                            "anew would part from it\n");
}

// What --ignore leaves out, --fix leaves as it is.
TEST_F(FixFileTest, LeavesWhatIsIgnored) {
    const fs::path file = fixture.studies / "s.qna";
    WriteFile(file, "T\nq-x\nQ: y\n");
    Check({"--fix", "--ignore=lower-case-marker", file.string()});
    EXPECT_EQ(ReadFile(file), "T\nq-x\nQ-y\n");
}

// What is left after the fix is printed, and decides the exit status.
TEST_F(FixFileTest, PrintsWhatIsLeft) {
    const fs::path file = fixture.studies / "s.qna";
    WriteFile(file, "T\nq-x\nP-/nowhere.jpg\n");
    const Run run = Check({"--fix", file.string()});
    EXPECT_EQ(run.out,
              file.string() +
                  ":3: error: no picture at \"/nowhere.jpg\": the step cannot show it, and "
                  "shows the notice that the picture is not available [picture-missing]\n");
    EXPECT_EQ(run.status, 1);
}

}  // namespace

}  // namespace larkspan
