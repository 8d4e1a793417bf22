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

// Feeds the importer damaged, oversized, misnamed or unsuitable input and checks that it fails
// with a telling message and leaves the library empty. Rows in the first table build their bytes
// when the case runs, some by spoiling a good package. A second table covers archives whose
// pictures have names or kinds that must not be followed; there the import succeeds and the card
// is written without its picture. A last case does the same for an XML entity that names a file.
std::string GoodPackage() {
    return MakeAnkiPackage(AnkiPackage::Anki21, {{"a\x1f"
                                                  "b"}});
}

// A billion laughs: ten entities, each ten of the one before.
std::string XmlBomb() {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [\n<!ENTITY l0 \"ha\">\n";
    // Starts at 1 because l0 is the text itself. l1 stands for ten times "ha", 20 characters, and
    // l9, which the entry uses, for a billion times "ha", 2 billion characters, from less than a
    // kilobyte of XML.
    for (int i = 1; i < 10; ++i) {
        xml += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) {
            xml += "&l" + std::to_string(i - 1) + ";";
        }
        xml += "\">\n";
    }
    return xml +
           "]>\n<kvtml version=\"2.0\"><entries><entry id=\"0\"><translation id=\"0\">"
           "<text>&l9;</text></translation><translation id=\"1\"><text>x</text>"
           "</translation></entry></entries></kvtml>\n";
}

struct BadRow {
    const char* name;
    std::string fileName;
    // Called inside the test body, so filling the table at start-up builds no archive or database.
    std::function<std::string()> make;
    std::string said;  // part of the message
};

// Both the name and the bytes matter: text named deck.apkg is refused for its name, a PNG named
// cards.csv for its content. Rows whose bytes include a NUL pass a length, since a std::string
// made from a bare literal ends at the first NUL. The PDF row counts 9 bytes up to the line feed
// and 3 after it, 12.
const BadRow kBadRows[] = {
    {"a_zip_cut_short", "cut.apkg",
     [] {
         const std::string good = GoodPackage();
         // A ZIP keeps its table of contents at the end, so the first half has lost it.
         return good.substr(0, good.size() / 2);
     },
     "the archive is damaged"},
    {"a_zip_member_that_fails_its_checksum", "crc.apkg",
     [] {
         return MakeZip({{"collection.anki21",
                          MakeAnkiCollection(AnkiSchema::V11, {{"a\x1f"
                                                                "b"}}),
                          true, false, std::nullopt, true}});
     },
     "fails its checksum"},
    {"a_zip_bomb_that_declares_what_it_unpacks_to", "bomb.apkg",
     [] {
         // One MiB of zero bytes is declared as 0xF0000000, or 4,026,531,840 bytes. The expected
         // message speaks of a bomb, not of a size that does not match.
         return MakeZip(
             {{"collection.anki21", std::string(1 << 20, '\0'), true, false, 0xF0000000u}});
     },
     "ZIP bomb"},
    {"a_zip_member_that_unpacks_to_more_than_it_declares", "liar.apkg",
     [] {
         // The opposite of the row above: 1,048,576 bytes declared as 1000. The declared size
         // looks harmless, so the mismatch shows only against what is really unpacked.
         return MakeZip({{"collection.anki21", std::string(1 << 20, 'a'), true, false, 1000}});
     },
     "does not unpack to the size it declares"},
    {"a_truncated_database", "short.apkg",
     [] {
         const std::string database = MakeAnkiCollection(AnkiSchema::V11, {{"a\x1f"
                                                                            "b"}});
         // The database is cut before it is packed, so the archive and its checksum are sound and
         // the error has to come from reading the collection.
         return MakeZip({{"collection.anki21", database.substr(0, database.size() / 2)}});
     },
     "the Anki collection cannot be read"},
    {"a_compressed_collection_that_is_damaged", "z.apkg",
     [] {
         const std::string compressed = Zstd(MakeAnkiCollection(AnkiSchema::V18, {{"a\x1f"
                                                                                   "b"}}));
         // The cut is made inside the Zstandard data, again before packing, so the ZIP layer has
         // nothing to complain about.
         return MakeZip({{"collection.anki21b", compressed.substr(0, compressed.size() / 2)},
                         {"meta", ProtobufVarintField(1, 3)}});
     },
     "is damaged"},
    {"an_encrypted_member", "secret.apkg",
     [] {
         std::string zip = GoodPackage();
         // Offset 6 of a local header and offset 8 of a central one hold the low byte of the ZIP
         // flags, where bit 0 means encrypted. Both copies are set so that the two headers agree.
         zip[6] = 1;  // the first member's local flags...
         // The signature of a central directory entry; the first match is taken as the first
         // member's entry.
         const std::size_t central = zip.find("PK\x01\x02");
         zip[central + 8] = 1;  // ...and its entry in the table of contents
         return zip;
     },
     "encrypted"},
    {"an_xml_bomb", "bomb.kvtml", XmlBomb, "not well-formed XML"},
    {"a_zip_of_something_else", "photos.zip",
     [] {
         return MakeZip({{"photo.png", TinyPng()}});
     },
     "neither an Anki collection nor Mnemosyne's cards"},
    {"a_database_that_is_not_a_collection", "other.anki2",
     [] { return MakeDatabase("CREATE TABLE books (title text); INSERT INTO books VALUES ('x')"); },
     "not an Anki collection"},
    {"a_picture", "cards.csv", [] { return TinyPng(); }, "this is a picture"},
    {"a_pdf", "cards.csv", [] { return std::string("%PDF-1.4\n\x00\x01\x02", 12); }, "PDF"},
    {"binary_bytes", "cards.txt", [] { return std::string("\x00\x01\x02\x03\xFF\x10", 6); },
     "no kind of file larkspan-import reads"},
    {"an_empty_file", "cards.csv", [] { return std::string(); }, "holds no cards"},
    {"text_named_as_an_anki_package", "deck.apkg", [] { return std::string("not a zip at all\n"); },
     "named as an Anki package"},
    {"text_named_as_mnemosynes_cards", "mine.CARDS", [] { return std::string("a\tb\n"); },
     "named as Mnemosyne's cards"},
    {"an_xml_file_of_another_kind", "feed.xml",
     [] { return std::string("<?xml version=\"1.0\"?><rss><channel/></rss>"); },
     "neither KVTML nor Mnemosyne"},
};

class BadInputTest : public ::testing::TestWithParam<BadRow>, public ImportFixture {};

TEST_P(BadInputTest, says_why_and_writes_nothing) {
    const BadRow& row = GetParam();
    const FileImport file = ImportOne(row.fileName, row.make());
    EXPECT_NE(file.error.find(row.said), std::string::npos) << file.error;
    EXPECT_TRUE(file.studies.empty());
    // FilesUnder also gives an empty list when the library folder was never made, so either
    // outcome passes.
    EXPECT_EQ(FilesUnder(Library()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kBadRows), RowName());

// Names in an archive are never paths to write to: a media map that names
// files outside the folder, a member that is a link, write nothing
// outside the library, and what they name is not taken.
struct EscapeRow {
    const char* name;
    std::vector<ZipMember> media;  // the members after the collection
    std::string mediaMap;          // JSON
    std::string picture;           // as the note names it
};

// In the link row the content is the link's target and the map gives it a plain name, so it must
// be refused for the kind of member it is, not for its name.
const EscapeRow kEscapeRows[] = {
    {"a_name_that_climbs_out",
     {{"0", TinyPng()}},
     R"({"0": "../../escaped.png"})",
     "../../escaped.png"},
    {"an_absolute_name", {{"0", TinyPng()}}, R"({"0": "/tmp/escaped.png"})", "/tmp/escaped.png"},
    {"a_member_that_is_a_symbolic_link",
     {{"0", "/etc/passwd", false, true}},
     R"({"0": "link.png"})",
     "link.png"},
};

class ArchivePathTest : public ::testing::TestWithParam<EscapeRow>, public ImportFixture {};

TEST_P(ArchivePathTest, writes_nothing_outside_the_library_and_takes_nothing_it_names) {
    const EscapeRow& row = GetParam();
    // The media map ties the member named "0" to the name the note uses in its img tag. The row's
    // own members are appended after the map.
    std::vector<ZipMember> members = {
        {"collection.anki21",
         MakeAnkiCollection(AnkiSchema::V11, {{"Look <img src=\"" + row.picture +
                                               "\">\x1f"
                                               "x"}})},
        {"media", row.mediaMap}};
    members.insert(members.end(), row.media.begin(), row.media.end());
    const FileImport file = ImportOne("evil.apkg", MakeZip(members));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(OnlyStudyText(file), StudyText({"Default", "Q-Look", "A-x"}));
    EXPECT_EQ(FilesUnder(Library()), std::vector<std::string>{"Default.qna"});
    // Climbing two levels from library/pictures/Default ends in the library, and from
    // library/pictures in the temporary folder. The check above covers the first and this one the
    // second.
    EXPECT_EQ(NamesIn(Folder().path()), (std::set<std::string>{"inputs", "library"}));
    EXPECT_FALSE(fs::exists("/tmp/escaped.png"));
    EXPECT_EQ(file.pictures, 0);
    EXPECT_EQ(file.leftOut.Total(), 2) << "refused, and missing from the card";
}

INSTANTIATE_TEST_SUITE_P(Table, ArchivePathTest, ::testing::ValuesIn(kEscapeRows), RowName());

class ExternalEntityTest : public ::testing::Test, public ImportFixture {};

// Qt's reader resolves no external entity: the file it names is not read
// into a card.
TEST_F(ExternalEntityTest, is_not_read) {
    const std::string kvtml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml [<!ENTITY secret SYSTEM "
        "\"file:///etc/hostname\">]>\n<kvtml version=\"2.0\"><entries><entry id=\"0\">"
        "<translation id=\"0\"><text>a&secret;</text></translation><translation id=\"1\">"
        "<text>b</text></translation></entry></entries></kvtml>\n";
    const FileImport file = ImportOne("e.kvtml", kvtml);
    // Two outcomes are accepted: the reader leaves the entity out and the question is just "a", or
    // it rejects the document and nothing is written. In neither may the text of the named file
    // appear.
    if (file.error.empty()) {
        EXPECT_EQ(OnlyStudyText(file), StudyText({"e", "Q-a", "A-b"}));
    } else {
        EXPECT_TRUE(FilesUnder(Library()).empty());
    }
}

}  // namespace
}  // namespace larkspan
