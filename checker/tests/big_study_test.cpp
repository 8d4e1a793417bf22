// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// A study bigger than the parts its file is read in, checked: what is
// found where two parts meet and far into it, among thousands of cards
// that the check passes over, is found as in a study of three lines.

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "checker/eight_bit_reader.h"
#include "checker/study_check.h"
#include "checker/study_reading.h"
#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace {

// Appends cards that show as they are written, in ASCII or accented
// UTF-8, answers only or questions and answers, up to `end`: the last of
// them is made to end there.
void AppendCards(std::string& study, std::size_t end, bool accented, bool answersOnly) {
    for (int i = 0; study.size() + 64 < end; ++i) {
        study += (i % 2 == 0 && !answersOnly ? "Q-" : "A-") +
                 std::string(accented ? "la r\xC3\xA9ponse " : "a card ") + std::to_string(i) +
                 "\r\n";
    }
    study += "A-" + std::string(end - study.size() - 4, 'x') + "\r\n";
}

struct BigStudyCase {
    const char* name;
    // The line put among the cards.
    std::string line;
    // Where it starts: so many bytes before the end of a part of the file,
    // the parts counted from 0, so that it can start in one part and end
    // in the next.
    int part;
    std::size_t beforeEnd;
    // The findings, on the line or the lines after it, and on line 1.
    std::vector<std::pair<long, FindingKind>> kinds;
    std::vector<FindingKind> studyKinds = {};
    bool accented = false;
    bool answersOnly = false;  // but for the line
};

// The parts of a file start after its first 4 KiB, those of bytes at hand
// at their start.
struct Parts {
    std::size_t start;
    bool fromTheFile;
};

class BigStudyTest : public ::testing::TestWithParam<std::tuple<BigStudyCase, Parts>> {};

TEST_P(BigStudyTest, FindsWhereverTheLineIs) {
    const auto& [c, parts] = GetParam();
    std::string study = "A BIG STUDY\r\n";
    AppendCards(study, parts.start + (c.part + 1) * kEightBitPartBytes - c.beforeEnd, c.accented,
                c.answersOnly);
    const long line = 1 + static_cast<long>(std::count(study.begin(), study.end(), '\n'));
    study += c.line + "\r\n";
    AppendCards(study, study.size() + 2 * kEightBitPartBytes, c.accented, c.answersOnly);

    TempFolder folder;
    const std::filesystem::path file = WriteFileIn(folder, "s.qna", study);
    CheckSettings settings{folder.path(), FakeInspect, false};
    settings.glyphCoverage = FakeCoverage;
    std::vector<std::pair<long, FindingKind>> expected;
    for (const FindingKind kind : c.studyKinds) {
        expected.emplace_back(1, kind);
    }
    for (const auto& [after, kind] : c.kinds) {
        expected.emplace_back(line + after, kind);
    }
    const auto found = [](const std::vector<Finding>& findings) {
        std::vector<std::pair<long, FindingKind>> kinds;
        for (const Finding& finding : findings) {
            kinds.emplace_back(finding.line, finding.kind);
        }
        return kinds;
    };
    EXPECT_EQ(found(parts.fromTheFile ? CheckStudyFile(file, settings)
                                      : CheckStudyText(study, file, settings)),
              expected);
}

// Each row with the line where the parts of the file meet, and where those
// of bytes at hand do.
INSTANTIATE_TEST_SUITE_P(
    Table, BigStudyTest,
    ::testing::Combine(
        ::testing::Values(
            BigStudyCase{"a_clean_study_gets_no_finding", "Q-a question", 1, 400, {}},
            BigStudyCase{"a_control_character_where_two_parts_meet_is_found",
                         "Q-the bell \a rings",
                         0,
                         5,
                         {{0, FindingKind::ControlCharacter}}},
            BigStudyCase{"a_marker_within_a_card_where_two_parts_meet_is_removed",
                         "Q-one A-two",
                         1,
                         6,
                         {{0, FindingKind::MarkerRemoved}}},
            BigStudyCase{"a_marker_split_by_the_parts_is_still_a_marker",
                         "A-one Q-two",
                         0,
                         7,
                         {{0, FindingKind::MarkerRemoved}}},
            BigStudyCase{"a_character_no_font_has_far_into_the_study_is_a_box",
                         "A-\xE4\xB8\xAD\xE6\x96\x87",
                         2,
                         3000,
                         {{0, FindingKind::GlyphMissing}},
                         {},
                         true},
            BigStudyCase{"a_letter_of_two_bytes_split_by_the_parts_is_read_whole",
                         "A-d\xC3\xA9j\xC3\xA0 vu",
                         0,
                         4,
                         {},
                         {},
                         true},
            // "ÉTÉ" saved as UTF-8 twice over, "Ã‰TÃ‰": without a byte 0xC2,
            // which the check would look at closely anyway.
            BigStudyCase{"text_encoded_twice_far_into_the_study_is_found",
                         "A-\xC3\x83\xE2\x80\xB0T\xC3\x83\xE2\x80\xB0",
                         1,
                         9000,
                         {{0, FindingKind::EncodedTwice}},
                         {},
                         true},
            BigStudyCase{"a_byte_windows_1252_lacks_far_into_the_study_shows_as_a_box",
                         "Q-caf\x81",
                         1,
                         100,
                         {{0, FindingKind::ReplacementCharacter}}},
            BigStudyCase{"a_line_of_windows_1252_where_two_parts_meet_is_no_finding",
                         "Q-d\xE9j\xE0 vu",
                         0,
                         7,
                         {}},
            BigStudyCase{"a_cr_cr_lf_split_by_the_parts_is_told_of_the_study",
                         "Q-a question\r",
                         0,
                         13,
                         {{1, FindingKind::DoubleLineEnd}}},
            BigStudyCase{"an_empty_card_far_into_the_study_is_found",
                         "A-   ",
                         2,
                         20,
                         {{0, FindingKind::EmptyCard}}},
            BigStudyCase{"a_tab_after_the_marker_is_found",
                         "Q-\tindented",
                         1,
                         1,
                         {{0, FindingKind::TabAfterMarker}}},
            BigStudyCase{"a_card_too_long_to_show_far_into_the_study_is_found",
                         "A-" + std::string(10000, 'y'),
                         1,
                         50,
                         {{0, FindingKind::CardTooLong}}},
            BigStudyCase{.name = "a_question_far_into_a_study_of_answers_is_its_question",
                         .line = "Q-the one question",
                         .part = 2,
                         .beforeEnd = 500,
                         .kinds = {},
                         .answersOnly = true},
            BigStudyCase{.name = "a_study_of_answers_only_has_no_question",
                         .line = "A-one more answer",
                         .part = 2,
                         .beforeEnd = 500,
                         .kinds = {},
                         .studyKinds = {FindingKind::NoQuestion},
                         .answersOnly = true}),
        ::testing::Values(Parts{kStudyStartBytes, true}, Parts{0, false})),
    [](const ::testing::TestParamInfo<std::tuple<BigStudyCase, Parts>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param).fromTheFile ? "_in_a_file" : "_in_bytes_at_hand");
    });

}  // namespace

}  // namespace larkspan
