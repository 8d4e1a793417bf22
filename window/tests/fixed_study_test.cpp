// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// A study pasted from a word processor, mended by the real larkspan-check
// --fix, then stepped through in the real window: each card shows as the
// findings promised, and the checker finds nothing more to say of it.

#include <string>
#include <vector>

#include <QTextEdit>

#include "testing/child_process.h"
#include "window/tests/window_fixture.h"

namespace larkspan {

namespace {

using namespace form1_layout;

class FixedStudyTest : public WindowTest {};

TEST_F(FixedStudyTest, AStudyPastedFromAWordProcessorStepsAsMeantOnceFixed) {
    const TempFolder home;
    const std::filesystem::path file = program / "QNA" / "biology.qna";
    // Dashes after the letters, a no-break space, words for markers, and
    // line ends converted twice.
    WriteFile(file,
              "BIOLOGY\r\r\nQ\xE2\x80\x93What is a cell?\r\r\nA\xE2\x80\x94The smallest unit of "
              "life\r\r\n\xC2\xA0Q-What is DNA?\r\r\nQuestion: What is RNA?\r\r\nAnswer: A copy of "
              "DNA\r\r\n");
    const ProgramRun fixed =
        RunProgram(LARKSPAN_CHECK, {"--fix", file.string()}, home.path(), program.path());
    EXPECT_EQ(fixed.out, "");
    EXPECT_EQ(fixed.err,
              "larkspan-check: " + file.string() +
                  ": 5 lines rewritten and 6 blank lines that doubled line ends made taken out\n");
    const ProgramRun again =
        RunProgram(LARKSPAN_CHECK, {file.string()}, home.path(), program.path());
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.status, 0);

    Open(ReadFile(file));
    auto* area = Find<QTextEdit>(kTextArea);
    Click(kStep);  // the title
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        Click(kStep);
        shown.push_back(area->toPlainText().toStdString());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "QUESTION:\n-----------\nWHAT IS A CELL?",
                         "ANSWER:\n-----------\nTHE SMALLEST UNIT OF LIFE",
                         "QUESTION:\n-----------\nWHAT IS DNA?",
                         "QUESTION:\n-----------\nWHAT IS RNA?",
                         "ANSWER:\n-----------\nA COPY OF DNA",
                     }));
}

}  // namespace

}  // namespace larkspan
