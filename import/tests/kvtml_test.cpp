// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "import/tests/import_fixture.h"
#include "import/tests/package_maker.h"
#include "testing/row_name.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;

// Builds KVTML documents from short pieces, imports them and compares the studies written. The
// table covers how translations become questions and answers, how lessons split into studies, what
// is only counted, mixed encodings and the older version 1 form. A fixture case follows pictures
// stored beside the input, and a last test runs over the vocabularies installed on the machine,
// skipping itself where there are none.
std::string Kvtml(std::string_view body, std::string_view identifiers = "2") {
    std::string ids;
    for (int i = 0; i < std::stoi(std::string(identifiers)); ++i) {
        ids += "<identifier id=\"" + std::to_string(i) + "\"><locale>x" + std::to_string(i) +
               "</locale></identifier>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" "
           "\"http://edu.kde.org/kvtml/kvtml2.dtd\">\n<kvtml version=\"2.0\">"
           "<information><title>Words</title></information><identifiers>" +
           ids + "</identifiers>" + std::string(body) + "</kvtml>\n";
}

// `more` goes inside the first translation, after its text, so sounds and images given there
// belong to the question's side. Nothing is escaped, which lets rows pass markup or raw bytes.
std::string Entry(int id, std::string_view first, std::string_view second,
                  std::string_view more = "") {
    return "<entry id=\"" + std::to_string(id) + "\"><translation id=\"0\"><text>" +
           std::string(first) + "</text>" + std::string(more) +
           "</translation><translation id=\"1\"><text>" + std::string(second) +
           "</text></translation></entry>";
}

struct KvtmlRow {
    const char* name;
    std::string kvtml;
    std::vector<std::string> studies;
    // Only the kinds listed are checked; a count that a row does not name goes unnoticed.
    std::vector<std::pair<std::string, long>> leftOut = {};
};

// In the lessons row, entry 2 stands in Colours and again in Dark nested within it, yet gives one
// card and no study for Dark. Entry 3 is in no lesson and goes to a last study with the plain
// title. In the mixed-encoding row the line feeds between entries matter: F6 makes only its own
// line Windows-1252, while the valid UTF-8 on the next line is kept.
const KvtmlRow kKvtmlRows[] = {
    {"the_first_translation_asks_and_the_others_answer",
     Kvtml("<entries>" + Entry(0, "cat", "Katze") + "</entries>"),
     {StudyText({"Words", "Q-cat", "A-Katze"})}},
    {"one_language_asks_with_the_hint_and_answers_with_the_word",
     Kvtml("<entries><entry id=\"0\"><translation id=\"0\"><text>bear</text><comment>Large "
           "animal</comment></translation></entry></entries>",
           "1"),
     {StudyText({"Words", "Q-Large animal", "A-bear"})}},
    {"each_lesson_is_a_study_and_entries_outside_them_one_more",
     Kvtml("<entries>" + Entry(0, "cat", "Katze") + Entry(1, "dog", "Hund") +
           Entry(2, "red", "rot") + Entry(3, "one", "eins") +
           "</entries><lessons><container><name>Animals</name><entry id=\"0\"/><entry "
           "id=\"1\"/></container><container><name>Colours</name><entry id=\"2\"/><container>"
           "<name>Dark</name><entry id=\"2\"/></container></container></lessons>"),
     {StudyText({"Words - Animals", "Q-cat", "A-Katze", "Q-dog", "A-Hund"}),
      StudyText({"Words - Colours", "Q-red", "A-rot"}), StudyText({"Words", "Q-one", "A-eins"})}},
    {"what_a_study_cannot_show_is_counted",
     Kvtml("<entries>" +
           Entry(0, "go", "gehen",
                 "<sound>go.ogg</sound><conjugation><tense>past</tense></conjugation>"
                 "<multiplechoice><choice>x</choice></multiplechoice>") +
           "</entries>"),
     {StudyText({"Words", "Q-go", "A-gehen"})},
     {{"sounds", 1}, {"conjugations", 1}, {"multiple-choice distractors", 1}}},
    {"a_file_that_says_utf8_but_is_windows_1252_is_read_line_by_line",
     Kvtml("<entries>\n" + Entry(0, "bj\xF6rn", "bear") + "\n" + Entry(1, "caf\xC3\xA9", "coffee") +
           "\n</entries>"),
     {StudyText({"Words", "Q-bj\u00F6rn", "A-bear", "Q-caf\u00E9", "A-coffee"})}},
    {"version_1_of_kvoctrain_is_read",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml SYSTEM \"kvoctrain.dtd\">\n<kvtml "
     "title=\"Old\"><e><o>cat</o><t>Katze</t></e><e><o>dog</o><t></t></e></kvtml>\n",
     {StudyText({"Old", "Q-cat", "A-Katze", "Q-dog"})}},
};

class KvtmlTest : public ::testing::TestWithParam<KvtmlRow>, public ImportFixture {};

TEST_P(KvtmlTest, writes_the_studies) {
    const KvtmlRow& row = GetParam();
    const FileImport file = ImportOne("words.kvtml", row.kvtml);
    ASSERT_EQ(file.error, "");
    // Stops on a wrong count, since the loop indexes both lists. Studies are compared in order.
    ASSERT_EQ(file.studies.size(), row.studies.size());
    for (std::size_t i = 0; i < row.studies.size(); ++i) {
        EXPECT_EQ(ReadFile(file.studies[i].file), row.studies[i]) << i;
    }
    for (const auto& [what, count] : row.leftOut) {
        EXPECT_EQ(file.leftOut.Count(what), count) << what;
    }
    EXPECT_EQ(file.cards + file.dropped.Total(), file.entries);
}

INSTANTIATE_TEST_SUITE_P(Table, KvtmlTest, ::testing::ValuesIn(kKvtmlRows), RowName());

class KvtmlPictureTest : public ::testing::Test, public ImportFixture {};

TEST_F(KvtmlPictureTest, a_picture_beside_the_file_is_copied_and_shown_after_its_side) {
    // The pictures have to be written before the import. They go under the same inputs folder as
    // words.kvtml, so the relative paths in its image elements lead to them.
    Input("images/cat.png", TinyPng());
    Input("images/notes.svg", "<svg/>");
    const FileImport file =
        ImportOne("words.kvtml",
                  Kvtml("<entries>" + Entry(0, "cat", "Katze", "<image>images/cat.png</image>") +
                        Entry(1, "note", "Notiz", "<image>images/notes.svg</image>") +
                        Entry(2, "gone", "weg", "<image>images/gone.png</image>") + "</entries>"));
    EXPECT_EQ(OnlyStudyText(file), StudyText({"Words", "Q-cat", "P-pictures/Words/cat.png",
                                              "A-Katze", "Q-note", "A-Notiz", "Q-gone", "A-weg"}));
    EXPECT_EQ(ReadFile(Library() / "pictures" / "Words" / "cat.png"), TinyPng());
    // One for the SVG, which exists but is not a kind of picture that is shown, and one for
    // gone.png, which does not exist. Both cards are kept without a "P-" line.
    EXPECT_EQ(file.leftOut.Total(), 2);
    EXPECT_EQ(CheckerErrors({file.studies.at(0).file}), "");
}

// Every vocabulary that Debian's kdeedu-kvtml-data installs, files nobody
// here wrote: each imports, every entry is a card or is counted, and every
// study written checks without an error.
TEST(RealKvtmlFiles, import_with_every_entry_accounted_for_and_check_clean) {
    std::vector<fs::path> inputs;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(KVTML_FOLDER, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".kvtml") {
            inputs.push_back(it->path());
        }
    }
    // Without this the test would pass on nothing, since no studies would equal no inputs. The
    // walk above also ends up here when the folder does not exist.
    if (inputs.empty()) {
        GTEST_SKIP() << "no KVTML files in " KVTML_FOLDER " (Debian: kdeedu-kvtml-data)";
    }
    // Gives the same order of import on each machine, and so the same numbering where two studies
    // want one file name.
    std::sort(inputs.begin(), inputs.end());
    TempFolder folder;
    ImportOptions options;
    options.libraryFolder = folder / "library";
    const ImportSummary summary = ImportFiles(inputs, options);
    std::vector<fs::path> studies;
    long entries = 0;
    for (const FileImport& file : summary.files) {
        EXPECT_EQ(file.format, "KVTML") << file.input;
        EXPECT_EQ(file.cards + file.dropped.Total(), file.entries) << file.input;
        EXPECT_EQ(file.error, "") << file.input;
        EXPECT_NE(file.entries, 0) << file.input;
        entries += file.entries;
        for (const WrittenStudy& study : file.studies) {
            studies.push_back(study.file);
        }
    }
    // Expects one study for each file in total, so an installed vocabulary that splits into
    // several lessons would make the numbers differ.
    EXPECT_EQ(studies.size(), inputs.size());
    // One run of the checker takes the whole list, after the loop has gathered it.
    EXPECT_EQ(CheckerErrors(studies), "");
}

}  // namespace
}  // namespace larkspan
