// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Text the window shows otherwise than it was meant: characters no font
// draws, control characters, a code page or an encoding other than the
// one read, and titles and cards laid out off their place.

#include <string>

#include <gtest/gtest.h>

#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"

namespace larkspan {

namespace {

using namespace std::string_literals;

class ShownTextTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ShownTextTest, TellsWhatTheWindowShows) {
    ExpectFindings(GetParam());
}

// The same text in UTF-16 BE without a byte order mark.
std::string Utf16BeWithoutBom(std::u16string_view text) {
    std::string wide;
    for (const char16_t unit : text) {
        wide += static_cast<char>(unit >> 8);
        wide += static_cast<char>(unit & 0xFF);
    }
    return wide;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShownTextTest,
    ::testing::Values(
        CheckCase{.name = "characters_no_font_draws_are_named",
                  .study = "T\nQ-\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E caf\xC3\xA9\n",
                  .findings = {"s.qna:2:3: warning: the question holds characters that no font "
                               "installed for the window can draw, shown as boxes: "
                               "\"\xE6\x97\xA5\" (U+65E5), \"\xE6\x9C\xAC\" (U+672C) and "
                               "\"\xE8\xAA\x9E\" (U+8A9E) [glyph-missing]"},
                  .coverage = FakeCoverage},
        // A profession emoji: the woman and the staff, joined by a
        // zero-width joiner and followed by the emoji form selector. Only
        // the woman has no font; the joiner and selector show as nothing.
        CheckCase{.name = "an_emoji_joined_by_a_zero_width_joiner",
                  .study = "T\nQ-q\nA-\xF0\x9F\x91\xA9\xE2\x80\x8D\xE2\x9A\x95\xEF\xB8\x8F\n",
                  .findings = {"s.qna:3:3: warning: the answer holds a character that no font "
                               "installed for the window can draw, shown as a box: "
                               "\"\xF0\x9F\x91\xA9\" (U+1F469) [glyph-missing]"},
                  .coverage = FakeCoverage},
        CheckCase{.name = "a_title_with_a_character_no_font_draws",
                  .study = "\xE4\xB8\xAD\xE6\x96\x87\nQ-q\n",
                  .findings = {"s.qna:1:1: warning: the title holds characters that no font "
                               "installed for the window can draw, shown as boxes: "
                               "\"\xE4\xB8\xAD\" (U+4E2D) and \"\xE6\x96\x87\" (U+6587) "
                               "[glyph-missing]"},
                  .coverage = FakeCoverage},
        CheckCase{.name = "a_bell_drawn_as_a_sign_of_a_symbol_font",
                  .study = "T\nQ-ring\x07!\n",
                  .findings = {"s.qna:2:7: warning: the question holds a control character, "
                               "U+0007 (bell), which the window shows as a stray sign of the font "
                               "\"wasy10\": shown as \"RING\xE2\x90\x87!\", where \xE2\x90\x87 "
                               "stands for it [control-character]"},
                  .coverage = FakeCoverage},
        CheckCase{"a_title_in_markdown_shows_its_hash",
                  "# Anatomy\nQ-q\n",
                  {"s.qna:1:1: warning: the title is written as a Markdown heading, but the window "
                   "shows it as it is, \"#\" and all: write \"Anatomy\" [markdown-title]"}},
        CheckCase{"a_title_of_a_hash_alone", "# \nQ-q\n", {}},
        // A NUL or two in 8-bit text, not the many of UTF-16.
        CheckCase{"a_stray_nul_is_no_utf16",
                  "TITLE LINE\nQ-a question\0here\nA-an answer!\0there\n"s,
                  {"s.qna:2:13: warning: the question holds a control character, U+0000 "
                   "(null), which the window shows as a box: shown as \"A QUESTION\xE2\x90\x80"
                   "HERE\", where \xE2\x90\x80 stands for it [control-character]",
                   "s.qna:3:13: warning: the answer holds a control character, U+0000 (null), "
                   "which the window shows as a box: shown as \"AN ANSWER!\xE2\x90\x80THERE\", "
                   "where \xE2\x90\x80 stands for it [control-character]"}},
        CheckCase{"a_tab_after_the_marker_pushes_the_card_off_centre",
                  "T\nQ-\tHow much\n",
                  {"s.qna:2:3: warning: a tab follows \"Q-\": the text area centres the tab with "
                   "the text, which shows right of the middle; write \"Q-How much\" "
                   "[tab-after-marker]"}},
        CheckCase{"a_title_that_is_an_answer",
                  "A-two\nQ-q\n",
                  {"s.qna:1:1: warning: the first line is the study's title, but it starts with "
                   "\"A-\": the title reads \"A-two\" and its step shows it as an answer; is the "
                   "title line missing? [marker-in-title]"}},
        CheckCase{"text_encoded_as_utf8_twice",
                  "T\nQ-q\nA-caf\xC3\x83\xC2\xA9 cr\xC3\x83\xC2\xA8me\n",
                  {"s.qna:3:6: warning: the answer was saved as UTF-8 twice over, so the window "
                   "shows \"A-caf\xC3\x83\xC2\xA9 cr\xC3\x83\xC2\xA8me\" where \"A-caf\xC3\xA9 "
                   "cr\xC3\xA8me\" was meant; write \"A-caf\xC3\xA9 cr\xC3\xA8me\" "
                   "[encoded-twice]"}},
        CheckCase{"accents_meant_as_they_are_are_not_encoded_twice",
                  "T\nQ-caf\xC3\xA9 na\xC3\xAFve \xC3\xA0 l'\xC3\xA9t\xC3\xA9\n",
                  {}},
        // "Čeština" and "ŘEKNE" in Windows-1250, which Windows-1252 reads
        // as "Èeština" and "ØEKNE", with a ť that it has no letter for.
        CheckCase{"a_czech_study_in_windows_1250",
                  "\xC8"
                  "e\x9Atina\r\nQ-Jak se \xF8"
                  "ekne \xE8"
                  "e\x9Atina?\r\nA-\xD8"
                  "EKNE se \x9Duk\r\n",
                  {"s.qna:1: warning: the study is most likely in Windows-1250 (Central European), "
                   "but Larkspan reads each line that is not UTF-8 as Windows-1252: it shows "
                   "\"\xC3\x88"
                   "e\xC5\xA1tina\" where \"\xC4\x8C"
                   "e\xC5\xA1tina\" was meant; save the study as UTF-8 [other-code-page]",
                   "s.qna:3:12: warning: the answer shows \"\xEF\xBF\xBD\" where its file held "
                   "bytes that are no text: shown as \"\xC3\x98"
                   "EKNE SE \xEF\xBF\xBDUK\"; Windows-1252, which Larkspan reads a line that is "
                   "not UTF-8 as, has no character for that byte: save the study as UTF-8 "
                   "[replacement-character]"}},
        CheckCase{"a_russian_study_in_windows_1251",
                  "\xD0\xD3\xD1\xD1\xCA\xC8\xC9\r\nQ-\xCA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n",
                  {"s.qna:1: warning: the study is most likely in Windows-1251 (Cyrillic), but "
                   "Larkspan reads each line that is not UTF-8 as Windows-1252: it shows "
                   "\"\xC3\x90\xC3\x93\xC3\x91\xC3\x91\xC3\x8A\xC3\x88\xC3\x89\" where "
                   "\"\xD0\xA0\xD0\xA3\xD0\xA1\xD0\xA1\xD0\x9A\xD0\x98\xD0\x99\" was meant; save "
                   "the study as UTF-8 [other-code-page]"}},
        CheckCase{"a_german_study_in_windows_1252_is_read_as_meant",
                  "DEUTSCH\r\nQ-Wie hei\xDF"
                  "t das M\xE4"
                  "dchen?\r\nA-J\xFCrgen \x96 gr\xFC\xDF"
                  "t\r\n",
                  {}},
        CheckCase{"a_greek_study_in_utf16_without_a_byte_order_mark",
                  Utf16BeWithoutBom(u"\u0395\u039B\u039B\u0397\u039D\u0399\u039A\u0391\r\nQ-"
                                    u"\u03A4\u03B9 \u03B5\u03AF\u03BD\u03B1\u03B9;\r\nA-\u0388"
                                    u"\u03BD\u03B1 \u03B2\u03B9\u03B2\u03BB\u03AF\u03BF\r\n"),
                  {"s.qna:1: error: the file is UTF-16 BE without a byte order mark, whose zero "
                   "bytes are too few for Larkspan to tell: it reads the file as 8-bit text, and "
                   "every line shows garbled; save it as UTF-8, or as UTF-16 with a byte order "
                   "mark [utf16-without-bom]"}}),
    RowName());

}  // namespace

}  // namespace larkspan
