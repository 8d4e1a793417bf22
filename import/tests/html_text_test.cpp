// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/html_text.h"

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {
namespace {

// Converts one HTML fragment a row with HtmlToText and compares the lines of text, the picture
// names and the counts of sounds and scripts taken out. It works on strings alone and needs no
// library folder.
struct HtmlRow {
    const char* name;
    std::string html;
    std::vector<std::string> lines;
    // The defaults let a row stop after its lines. Fields are filled in order, so a row that
    // counts sounds has to write an empty list here first.
    std::vector<std::string> pictures = {};
    long sounds = 0;
    long scripts = 0;
};

// A sound tag and an audio element count alike, which makes 2, and the element's inner text goes
// too. A style element is dropped like a script but not counted, so that row expects 1. The "</b>"
// inside the script's string does not end it; "</SCRIPT>" does, whatever its case.
const HtmlRow kHtmlRows[] = {
    {"a_line_break_ends_a_line", "one<br>two<BR/>three", {"one", "two", "three"}},
    {"the_end_of_a_block_ends_a_line", "<div>one</div><div>two</div>tail", {"one", "two", "tail"}},
    {"inline_tags_go_and_their_text_stays", "<b>bold</b> and <i>it</i>alic", {"bold and italic"}},
    {"named_and_numeric_entities_are_decoded",
     "caf&eacute; &amp; &#8364;5 &#x263A;",
     {"café & €5 ☺"}},
    {"an_unknown_entity_stays_as_written", "fish &chips; &", {"fish &chips; &"}},
    {"a_no_break_space_is_a_space", "a&nbsp;&nbsp;b", {"a b"}},
    {"a_picture_is_taken_out_with_its_name_decoded",
     "see <img class=x src=\"the&amp;heart.jpg\"> here",
     {"see here"},
     {"the&heart.jpg"}},
    {"a_sound_is_dropped_and_counted",
     "word[sound:word.mp3] <audio src=a>x</audio>",
     {"word"},
     {},
     2},
    {"a_script_is_dropped_with_its_text",
     "a<script>alert('</b>')</SCRIPT>b<style>p{}</style>",
     {"ab"},
     {},
     0,
     1},
    {"a_less_than_sign_that_starts_no_tag_is_text", "1 < 2 and 3 <4", {"1 < 2 and 3 <4"}},
    {"a_comment_is_no_text", "a<!-- hidden -->b", {"ab"}},
};

class HtmlTextTest : public ::testing::TestWithParam<HtmlRow> {};

TEST_P(HtmlTextTest, gives_the_lines) {
    const HtmlRow& row = GetParam();
    const HtmlText text = HtmlToText(row.html);
    EXPECT_EQ(text.lines, row.lines);
    EXPECT_EQ(text.pictures, row.pictures);
    EXPECT_EQ(text.sounds, row.sounds);
    EXPECT_EQ(text.scripts, row.scripts);
}

INSTANTIATE_TEST_SUITE_P(Table, HtmlTextTest, ::testing::ValuesIn(kHtmlRows), RowName());

}  // namespace
}  // namespace larkspan
