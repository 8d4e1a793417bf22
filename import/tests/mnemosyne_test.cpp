// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "import/tests/import_fixture.h"
#include "import/tests/package_maker.h"
#include "testing/child_process.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;

// Tests the import of Mnemosyne's exports against study text written out by hand. The first suite
// runs an export script once in a child process and keeps its output folder and result in static
// members, which its tests then read; it skips them when the library folder is absent. The second
// builds small XML documents, and for one test a ZIP around the XML, to reach orders and names
// that need exact control. Both hand files to the import fixture and check the counts and text
// that come back.
constexpr const char* kMnemosyneLibrary = "/usr/lib/python3/dist-packages/mnemosyne";

// Mnemosyne's own exporter makes the files, driven headless through its
// Python library, once for the suite.
class MnemosyneRoundTrip : public ::testing::Test, public ImportFixture {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves exports_ null, which SetUp takes as the sign to skip.
        if (!fs::exists(kMnemosyneLibrary)) {
            return;
        }
        exports_ = std::make_unique<TempFolder>();
        // The result is only kept here; SetUp asserts on it, so a failed script fails each test
        // and shows its output.
        run_ = RunProgram("/usr/bin/python3",
                          {MNEMOSYNE_EXPORT, exports_->path().string(), SAMPLE_PICTURE},
                          exports_->path(), exports_->path());
    }
    static void TearDownTestSuite() { exports_.reset(); }

    void SetUp() override {
        // A skip or a failed assertion in SetUp keeps the test body from running, so Exported is
        // not reached with a null exports_.
        if (!exports_) {
            GTEST_SKIP() << "Mnemosyne is not installed (Debian: mnemosyne)";
        }
        ASSERT_EQ(run_.status, 0) << run_.out << run_.err;
    }

    static fs::path Exported(std::string_view name) { return exports_->path() / name; }

    // Static because GoogleTest makes a new fixture object for each test, while the export is
    // shared by the suite.
    static std::unique_ptr<TempFolder> exports_;
    static ProgramRun run_;
};

std::unique_ptr<TempFolder> MnemosyneRoundTrip::exports_;
ProgramRun MnemosyneRoundTrip::run_;

TEST_F(MnemosyneRoundTrip, its_cards_file_gives_each_fact_once_with_its_picture) {
    const FileImport file = Import({Exported("set.cards")}).files.at(0);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.format, "Mnemosyne cards");
    EXPECT_EQ(file.entries, 3);
    // U+2011 is a non-breaking hyphen, not the ASCII one that ends a line's marker.
    EXPECT_EQ(OnlyStudyText(file),
              StudyText({"Anatomy and French", "Q-Which organ is this?",
                         "P-pictures/Anatomy and French/heart.jpg", "A-The heart", "Q-red",
                         "A-rouge", "Q-chat", "A-\u0283a", "A-cat", "A-Q\u2011A noun"}));
    EXPECT_EQ(ReadFile(Library() / "pictures" / "Anatomy and French" / "heart.jpg"),
              ReadFile(SAMPLE_PICTURE));
    EXPECT_EQ(CheckerErrors({file.studies.at(0).file}), "");
}

TEST_F(MnemosyneRoundTrip, its_tsv_gives_each_card_with_its_lines) {
    const FileImport file = Import({Exported("set.tsv")}).files.at(0);
    ASSERT_EQ(file.error, "");
    // Five cards come from the same three facts: red and chat are each asked in both directions,
    // the heart in one.
    EXPECT_EQ(file.entries, 5);
    EXPECT_EQ(OnlyStudyText(file),
              StudyText({"set", "Q-Which organ is this?", "A-The heart", "Q-red", "A-rouge",
                         "Q-rouge", "A-red", "Q-chat", "A-\u0283a", "A-cat", "A-Q\u2011A noun",
                         "Q-cat", "A-chat", "A-\u0283a", "A-Q\u2011A noun"}));
    // The export names the picture but does not hold it.
    EXPECT_EQ(file.leftOut.Total(), 1);
    EXPECT_EQ(CheckerErrors({file.studies.at(0).file}), "");
}

class MnemosyneXmlTest : public ::testing::Test, public ImportFixture {};

TEST_F(MnemosyneXmlTest,
       a_fact_without_a_card_is_counted_and_a_name_that_climbs_out_is_no_picture) {
    // Cards point to facts by o_id: c1 names f1, and nothing names f2, so f2 is the one dropped.
    const std::string xml =
        "<openSM2sync number_of_entries=\"3\">"
        "<log type=\"16\" o_id=\"f1\"><f>a &lt;img src=\"../../etc/x.png\"&gt;</f><b>b</b></log>"
        "<log type=\"16\" o_id=\"f2\"><f>c</f><b>d</b></log>"
        "<log type=\"6\" o_id=\"c1\" card_t=\"1\" fact=\"f1\" fact_v=\"1.1\"></log>"
        "</openSM2sync>\n";
    // The archive does hold a member under the climbing name, so the picture is left out because
    // of its name and not because it is missing.
    const std::string cards = MakeZip(
        {{"cards.xml", xml}, {"METADATA", "card_set_name:Set\n"}, {"../../etc/x.png", TinyPng()}});
    const FileImport file = ImportOne("s.cards", cards);
    EXPECT_EQ(OnlyStudyText(file), StudyText({"Set", "Q-a", "A-b"}));
    EXPECT_EQ(file.dropped.Count("facts without a card"), 1);
    EXPECT_EQ(FilesUnder(Library()), std::vector<std::string>{"Set.qna"});
}

TEST_F(MnemosyneXmlTest, a_card_listed_before_its_fact_still_makes_a_card_of_it) {
    // The card names f1 before f1 has been read, so a reader that resolved each card at once would
    // find no fact for it.
    const std::string xml =
        "<openSM2sync number_of_entries=\"2\">"
        "<log type=\"6\" o_id=\"c1\" card_t=\"2\" fact=\"f1\" fact_v=\"2.1\"></log>"
        "<log type=\"16\" o_id=\"f1\"><f>red</f><b>rouge</b></log>"
        "</openSM2sync>\n";
    const FileImport file = ImportOne("s.xml", xml);
    EXPECT_EQ(file.entries, 1);
    EXPECT_EQ(OnlyStudyText(file), StudyText({"s", "Q-red", "A-rouge"}));
}

}  // namespace
}  // namespace larkspan
