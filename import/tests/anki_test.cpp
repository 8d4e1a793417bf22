// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <functional>

#include <gtest/gtest.h>

#include "import/tests/import_fixture.h"
#include "import/tests/package_maker.h"
#include "testing/row_name.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;

// Imports Anki packages and bare collections built in memory and compares what lands in the
// library with the expected text. One parameterised case runs the same four notes through three
// package kinds, so they must give identical studies whatever the storage. The fixture cases then
// cover a lone collection, a note that makes no card, and packages whose only readable content is
// Anki's notice to update.
struct PackageRow {
    const char* name;
    AnkiPackage kind;
};

const PackageRow kPackageRows[] = {
    {"collection_anki2_with_a_json_media_map", AnkiPackage::Anki2},
    {"collection_anki21_with_a_json_media_map", AnkiPackage::Anki21},
    {"collection_anki21b_compressed_beside_the_update_notice", AnkiPackage::Anki21b},
};

class AnkiPackageTest : public ::testing::TestWithParam<PackageRow>, public ImportFixture {};

// One package of each kind, with every kind of note: its cards are the
// notes', one study a deck, and never Anki's notice to update.
TEST_P(AnkiPackageTest, imports_the_notes_of_each_deck) {
    // The byte \x1f separates a note's fields. The second note carries a 2 as its last value, yet
    // four notes still give four cards. In the cloze note a gap with a hint asks with the hint,
    // "[a country]", and one without asks with "[...]".
    const std::vector<AnkiNote> notes = {
        {"Capital of France?\x1fParis<br>on the Seine", "Geography::Europe"},
        {"red\x1frouge", "French", false, 2},
        {"{{c1::Paris}} is the capital of {{c2::France::a country}}\x1f", "French", true},
        {"Which organ? <img src=\"heart.png\">\x1f<div>The heart</div>[sound:heart.mp3]",
         "Geography::Europe"},
    };
    // No note names unused.png, so it must not be counted: one picture is expected from two
    // packed.
    const std::string package =
        MakeAnkiPackage(GetParam().kind, notes, {{"heart.png", TinyPng()}, {"unused.png", "x"}});
    const FileImport file = ImportOne("deck.apkg", package);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.entries, 4);
    EXPECT_EQ(file.cards, 4);
    // The indexing below needs exactly two studies, so a wrong count stops the case here.
    ASSERT_EQ(file.studies.size(), 2u);
    // The "::" between nested decks becomes " - " in the title, the file name and the picture
    // folder.
    EXPECT_EQ(file.studies[0].file, Library() / "Geography - Europe.qna");
    EXPECT_EQ(
        ReadFile(file.studies[0].file),
        StudyText({"Geography - Europe", "Q-Capital of France?", "A-Paris", "A-on the Seine",
                   "Q-Which organ?", "P-pictures/Geography - Europe/heart.png", "A-The heart"}));
    EXPECT_EQ(ReadFile(Library() / "pictures" / "Geography - Europe" / "heart.png"), TinyPng());
    EXPECT_EQ(ReadFile(file.studies[1].file),
              StudyText({"French", "Q-red", "A-rouge", "Q-[...] is the capital of [a country]",
                         "A-Paris is the capital of France"}));
    EXPECT_EQ(file.leftOut.Count("sounds"), 1);
    EXPECT_EQ(file.pictures, 1);
    EXPECT_EQ(CheckerErrors({file.studies[0].file, file.studies[1].file}), "");
}

INSTANTIATE_TEST_SUITE_P(Table, AnkiPackageTest, ::testing::ValuesIn(kPackageRows), RowName());

class AnkiCollectionTest : public ::testing::Test, public ImportFixture {};

TEST_F(AnkiCollectionTest, a_collection_on_its_own_is_read_as_in_a_package) {
    // The literal is split after \x1f because a hex escape takes in the hex digits that follow it,
    // and the "A" of "A swab" is one.
    const FileImport file =
        ImportOne("collection.anki2", MakeAnkiCollection(AnkiSchema::V11, {{"Q-tip?\x1f"
                                                                            "A swab"}}));
    EXPECT_EQ(OnlyStudyText(file), StudyText({"Default", "Q-Q\u2011tip?", "A-A swab"}));
}

TEST_F(AnkiCollectionTest, a_note_without_a_card_is_counted_as_dropped) {
    const FileImport file =
        ImportOne("c.apkg", MakeAnkiPackage(AnkiPackage::Anki21, {{"a\x1f"
                                                                   "b"},
                                                                  {"c\x1f"
                                                                   "d",
                                                                   "Default", false, 0}}));
    // Both notes count as entries: one becomes a card and the other, given 0 as its last value, is
    // dropped.
    EXPECT_EQ(file.entries, 2);
    EXPECT_EQ(file.cards, 1);
    EXPECT_EQ(file.dropped.Count("notes without a card"), 1);
}

TEST_F(AnkiCollectionTest, a_package_that_holds_only_the_update_notice_imports_nothing) {
    const FileImport file =
        ImportOne("new.apkg", MakeAnkiPackage(AnkiPackage::Anki2, AnkiUpdateNotice()));
    EXPECT_NE(file.error.find("notice to update"), std::string::npos) << file.error;
    EXPECT_TRUE(FilesUnder(Library()).empty());
}

TEST_F(AnkiCollectionTest, a_newer_package_without_its_collection_is_refused) {
    // Put together by hand so that a meta member stands beside the old collection with no
    // collection.anki21b. The error has to name that absent member.
    const std::string package =
        MakeZip({{"collection.anki2", MakeAnkiCollection(AnkiSchema::V11, AnkiUpdateNotice())},
                 {"meta", ProtobufVarintField(1, 3)}});
    const FileImport file = ImportOne("new.colpkg", package);
    EXPECT_NE(file.error.find("no collection.anki21b"), std::string::npos) << file.error;
    EXPECT_TRUE(FilesUnder(Library()).empty());
}

}  // namespace
}  // namespace larkspan
