// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <map>

#include <gtest/gtest.h>

#include "import/study_lines.h"
#include "import/tests/import_fixture.h"
#include "testing/row_name.h"

namespace larkspan {
namespace {

// Imports small delimited text files and compares the study written, byte for byte, with the
// expected lines. The table covers the choice of delimiter, quoting, header lines, encodings and
// the cleaning of card text, and checks for each row that cards and dropped rows add up to the
// entries. The fixture cases after it cover what is changed or reported rather than copied:
// overlong cards and titles, name clashes, dry runs and characters without a font.
struct TextRow {
    const char* name;
    std::string fileName;
    std::string content;
    std::string study;  // what is written
    // Rows that give no card. A header row is not among them: it is neither an entry nor dropped.
    long dropped = 0;
};

// Puts a zero high byte after each character, behind the little-endian byte order mark, so "cat"
// becomes FF FE 63 00 61 00 74 00. This holds only for ASCII input.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A study takes its title from the file name without its extension, unless a "#deck:" line gives
// one. A line end inside a quoted field starts another "A-" line, and a doubled quote in it stands
// for one. The byte E9 followed by a comma is not valid UTF-8, so that line is read as
// Windows-1252.
const TextRow kTextRows[] = {
    {"tabs_split_question_and_answers", "capitals.tsv", "France\tParis\nItaly\tRome\tRoma\n",
     StudyText({"capitals", "Q-France", "A-Paris", "Q-Italy", "A-Rome", "A-Roma"})},
    {"commas_are_found_without_a_tab", "capitals.csv", "France,Paris\nItaly,Rome\n",
     StudyText({"capitals", "Q-France", "A-Paris", "Q-Italy", "A-Rome"})},
    {"semicolons_win_over_commas_inside_the_text", "sums.csv",
     "1+1;2, said the teacher\n2+2;4, of course\n",
     StudyText({"sums", "Q-1+1", "A-2, said the teacher", "Q-2+2", "A-4, of course"})},
    {"quoted_fields_hold_the_delimiter_quotes_and_line_ends", "q.csv",
     "\"Name two, or more\",\"one\r\ntwo\"\n\"Say \"\"hi\"\"\",hi\n",
     StudyText({"q", "Q-Name two, or more", "A-one", "A-two", "Q-Say \"hi\"", "A-hi"})},
    {"a_header_row_is_no_card", "words.csv", "Front,Back\ncat,chat\n",
     StudyText({"words", "Q-cat", "A-chat"})},
    {"empty_columns_give_no_answer_line", "w.tsv", "cat\t\tchat\t\n",
     StudyText({"w", "Q-cat", "A-chat"})},
    {"a_row_without_an_answer_is_a_question_alone", "w.tsv", "cat\tchat\nlonely\n",
     StudyText({"w", "Q-cat", "A-chat", "Q-lonely"})},
    {"a_row_without_a_question_is_dropped", "w.tsv", "cat\tchat\n\torphan\n",
     StudyText({"w", "Q-cat", "A-chat"}), 1},
    {"ankis_plain_text_headers_set_the_delimiter_html_and_deck", "notes.txt",
     "#separator:Pipe\n#html:true\n#deck:French::Animals\ncat|<b>chat</b><br>m.\n"
     "dog|chien &amp; co[sound:chien.mp3]\n",
     StudyText({"French - Animals", "Q-cat", "A-chat", "A-m.", "Q-dog", "A-chien & co"})},
    {"html_line_breaks_of_an_export_end_answer_lines", "out.tsv", "chat\t\u0283a<br>cat\n",
     StudyText({"out", "Q-chat", "A-\u0283a", "A-cat"})},
    {"utf16_with_a_byte_order_mark_is_read", "u.txt", Utf16Le("cat\tchat\r\n"),
     StudyText({"u", "Q-cat", "A-chat"})},
    {"windows_1252_is_read_line_by_line", "w.csv", "caf\xE9,coffee\n",
     StudyText({"w", "Q-caf\u00E9", "A-coffee"})},
    {"a_marker_in_the_text_keeps_its_hyphen_as_a_non_breaking_one", "m.tsv",
     "What does Q-tip mean?\tA-OK, P-value\n",
     StudyText({"m", "Q-What does Q\u2011tip mean?", "A-A\u2011OK, P\u2011value"})},
    {"control_characters_become_blanks", "c.tsv", "ring\x07the bell\tdone\n",
     StudyText({"c", "Q-ring the bell", "A-done"})},
};

class DelimitedTextTest : public ::testing::TestWithParam<TextRow>, public ImportFixture {};

TEST_P(DelimitedTextTest, writes_the_study) {
    const TextRow& row = GetParam();
    const FileImport file = ImportOne(row.fileName, row.content);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(OnlyStudyText(file), row.study);
    EXPECT_EQ(file.dropped.Total(), row.dropped);
    // No entry may vanish: what did not become a card has to be counted as dropped.
    EXPECT_EQ(file.cards + file.dropped.Total(), file.entries);
    std::vector<std::filesystem::path> studies;
    for (const WrittenStudy& study : file.studies) {
        studies.push_back(study.file);
    }
    EXPECT_EQ(CheckerErrors(studies), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DelimitedTextTest, ::testing::ValuesIn(kTextRows), RowName());

class WrittenOtherwiseTest : public ::testing::Test, public ImportFixture {};

TEST_F(WrittenOtherwiseTest, a_card_too_long_to_show_is_cut_with_a_notice) {
    // The field "Q" is the question, and the 20,000 letters are the answer that gets cut.
    const FileImport file = ImportOne("long.tsv", "Q\t" + std::string(20000, 'x') + "\n");
    const std::string study = OnlyStudyText(file);
    // This search alone would also match the end of a longer run of letters. The next one, for one
    // letter more, rules that out, so exactly kMostCardUnits are kept and the notice comes on top
    // of them.
    EXPECT_NE(study.find(std::string(kMostCardUnits, 'x') + std::string(kCutNotice) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(study.find(std::string(kMostCardUnits + 1, 'x')), std::string::npos);
    EXPECT_EQ(file.changed.Count(kCardsCut), 1);
    EXPECT_EQ(CheckerErrors({file.studies.at(0).file}), "");
}

TEST_F(WrittenOtherwiseTest, a_title_too_long_for_its_line_is_shortened_but_the_name_is_not) {
    const std::string title(60, 'W');
    const FileImport file = ImportOne("t.txt", "#deck:" + title + "\ncat\tchat\n");
    ASSERT_EQ(file.studies.size(), 1u);
    // The ellipsis counts as one of the 28 characters, which leaves room for 27 letters. The file
    // name below keeps all 60.
    EXPECT_EQ(file.studies[0].title, std::string(kMostTitleCharacters - 1, 'W') + "…");
    EXPECT_EQ(file.studies[0].file.filename(), title + ".qna");
    EXPECT_EQ(file.changed.Count(kTitlesShortened), 1);
}

TEST_F(WrittenOtherwiseTest, a_study_of_the_same_name_is_never_written_over) {
    // Library() only gives the path, so the folder has to be made before a file can be put in it.
    std::filesystem::create_directories(Library());
    WriteFile(Library() / "words.qna", "mine\r\n");
    // The inputs lie in different folders but have the same name, so both ask for words.qna, which
    // is taken. They get (2) and (3) in the order given, while the title inside stays "words".
    const ImportSummary summary =
        Import({Input("words.csv", "cat,chat\n"), Input("a/words.csv", "dog,chien\n")});
    ASSERT_FALSE(summary.AnyFailed());
    EXPECT_EQ(ReadFile(Library() / "words.qna"), "mine\r\n");
    EXPECT_EQ(summary.files[0].studies.at(0).file, Library() / "words (2).qna");
    EXPECT_EQ(summary.files[1].studies.at(0).file, Library() / "words (3).qna");
    EXPECT_EQ(ReadFile(Library() / "words (3).qna"), StudyText({"words", "Q-dog", "A-chien"}));
}

TEST_F(WrittenOtherwiseTest, a_dry_run_says_what_it_would_write_and_writes_nothing) {
    const ImportSummary summary = Import({Input("words.csv", "cat,chat\n")}, true);
    ASSERT_EQ(summary.files.at(0).studies.size(), 1u);
    // The planned path is reported as in a real run, though not even the library folder is made.
    EXPECT_EQ(summary.files[0].studies[0].file, Library() / "words.qna");
    EXPECT_FALSE(std::filesystem::exists(Library()));
    EXPECT_NE(SummaryText(summary).find("would write \"words\""), std::string::npos);
}

// A character no installed font has is written as it is, since nothing
// else would show it, and the cards that hold one are counted, each once,
// every character asked of the fonts once.
TEST_F(WrittenOtherwiseTest, cards_with_characters_no_font_draws_are_written_and_counted) {
    ImportOptions options;
    options.libraryFolder = Library();
    std::map<char32_t, int> asked;
    // Holds a reference to `asked`, which therefore has to outlive the import.
    options.drawable = [&asked](char32_t c) {
        ++asked[c];
        return c != U'\u0A15';  // Gurmukhi KA, which this machine has no font for
    };
    // Calls ImportFiles directly because the fixture's Import sets no `drawable`. The bytes E0 A8
    // 95 are U+0A15 in UTF-8; it stands twice in the first card and once in the second.
    const ImportSummary summary = ImportFiles(
        {Input("words.csv", "\xE0\xA8\x95\xE0\xA8\x95,ka\nwater,\xE0\xA8\x95\ncat,chat\n")},
        options);
    const FileImport& file = summary.files.at(0);
    // Counts cards, not characters: three occurrences in two cards give 2.
    EXPECT_EQ(file.boxes.Total(), 2);
    EXPECT_EQ(file.cards, 3);
    // Compares the whole map, so it also shows that the Latin letters of these cards were never
    // asked about.
    EXPECT_EQ(asked, (std::map<char32_t, int>{{U'\u0A15', 1}}));
    EXPECT_NE(OnlyStudyText(file).find("Q-\xE0\xA8\x95\xE0\xA8\x95\r\n"), std::string::npos);
    EXPECT_NE(SummaryText(summary).find("shown as boxes: 2 cards"), std::string::npos)
        << SummaryText(summary);
}

}  // namespace
}  // namespace larkspan
