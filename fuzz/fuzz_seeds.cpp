// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Writes the fuzzers' seed corpora: fuzz_seeds FOLDER makes
// FOLDER/study_text, FOLDER/step_text, FOLDER/study_check,
// FOLDER/jpeg_scans and the importer's FOLDER/import_text,
// FOLDER/import_xml, FOLDER/import_zip and FOLDER/import_anki.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace larkspan {

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& folder, const std::vector<std::string>& seeds) {
    fs::create_directories(folder);
    int n = 0;
    for (const std::string& seed : seeds) {
        std::ofstream(folder / ("seed-" + std::to_string(n++)), std::ios::binary) << seed;
    }
}

std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) {
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
        }
    }
    return ~crc;
}

void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A ZIP archive of members stored as they are, as the importer reads them.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string archive;
    std::string directory;
    for (const auto& member : members) {
        const std::string& name = member.first;
        const std::string& content = member.second;
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto header = [&](std::string& out, bool central) {
            Put(out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) {
                Put(out, 20, 2);
            }
            Put(out, 20, 2);
            Put(out, 0, 2);
            Put(out, 0, 2);
            Put(out, 0, 4);
            Put(out, Crc32(content), 4);
            Put(out, static_cast<std::uint32_t>(content.size()), 4);
            Put(out, static_cast<std::uint32_t>(content.size()), 4);
            Put(out, static_cast<std::uint32_t>(name.size()), 2);
            Put(out, 0, 2);
            if (central) {
                Put(out, 0, 2);
                Put(out, 0, 2);
                Put(out, 0, 2);
                Put(out, 0, 4);
                Put(out, offset, 4);
            }
            out += name;
        };
        header(archive, false);
        archive += content;
        header(directory, true);
    }
    const auto directoryAt = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 4);
    Put(archive, static_cast<std::uint32_t>(members.size()), 2);
    Put(archive, static_cast<std::uint32_t>(members.size()), 2);
    Put(archive, static_cast<std::uint32_t>(directory.size()), 4);
    Put(archive, directoryAt, 4);
    Put(archive, 0, 2);
    return archive;
}

}  // namespace

}  // namespace larkspan

int main(int argc, char* argv[]) {
    using namespace larkspan;
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::string study =
        "MATHEMATICS:\r\nQ-How much is 1 + 1\r\nA-1+1 = 2\r\nP-/pics/pic1.jpg\r\n";
    const std::vector<std::string> studies = {study,
                                              "T\nQ-a\nA-b",
                                              "T\rQ-a\r\r\n",
                                              "\xEF\xBB\xBF" + study,
                                              Utf16Le(study),
                                              "caf\xE9 10\x85\r\n",
                                              "stra\xC3\x9F"
                                              "e\r\n\xE2\x80\xA6",
                                              std::string("a\0b\n", 4)};
    Write(root / "study_text", studies);
    std::vector<std::string> checked = studies;
    checked.push_back(
        "Q-no title\n\nq-x\n A-y\nA-a Q-b P-c\nP-pictures/A-x.jpg \nP-\n\xF0\x9F\x98\x80");
    // What --fix mends: a study pasted from a word processor, the same in
    // Windows-1252 and in UTF-16, and markers of other programs.
    checked.push_back(
        "BIOLOGY\r\r\nQ\xE2\x80\x93What?\r\r\n\xC2\xA0Q-DNA\r\r\nQuestion: RNA\r\r\nAnswer: "
        "copy\r\r\n");
    checked.push_back("T\r\nQ: caf\xE9\r\r\n  a-\xE9t\xE9\r\n1.Q-x\r\n## A-y\r\n![](p.jpg)\r\n");
    checked.push_back(Utf16Le("T\r\r\nq-x\r\nQ: y A-z\r\n"));
    checked.push_back(
        "# T\nQ-\tx\nA-caf\xC3\x83\xC2\xA9\n\xC8"
        "e\x9Atina\n");
    Write(root / "study_check", checked);
    Write(root / "step_text",
          {"Q-How much is 1 + 1", "A-1. 5+5=10\xE2\x80\xA6.", "P-/pics/Q-A-pic.jpg", "QQ--AQ--",
           "A-stra\xC3\x9F"
           "e \xC3\xA9t\xC3\xA9 \xC7\x86",
           "q-lower", "", "\xF0\x9F\x98\x80"});
    // The markers of a JPEG: start of image, a frame, a table, two scans
    // with stuffed bytes and a restart in their data, fill, end of image.
    const std::string scan("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xC2\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 15) +
        std::string("\xFF\xC4\x00\x05\x00\x01\x02", 7) + scan +
        std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7) + std::string("\xFF\xFF", 2) + scan +
        std::string("\x78\xFF\xD9", 3);
    Write(root / "jpeg_scans", {jpeg, jpeg.substr(0, 20), "\xFF\xD8\xFF\xD9"});

    Write(root / "import_text",
          {"France\tParis\nItaly\tRome\tRoma\n", "Front,Back\n\"a, b\",\"c\r\nd\"\"\"\n",
           "#separator:Semicolon\n#html:true\n#deck:A::B\nx;<b>y</b><br>z &amp; "
           "<img src=\"p.jpg\">[sound:s.mp3]<script>x</script>\n",
           Utf16Le("Q-a\tA-b\r\n"), "caf\xE9;Q-tip\x07\n"});
    const std::string kvtml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kvtml version=\"2.0\"><information>"
        "<title>T</title></information><identifiers><identifier id=\"0\"/><identifier "
        "id=\"1\"/></identifiers><entries><entry id=\"0\"><translation id=\"0\"><text>a</text>"
        "<comment>c</comment><image>i.png</image><sound>s.ogg</sound></translation>"
        "<translation id=\"1\"><text>b</text></translation></entry></entries><lessons>"
        "<container><name>L</name><entry id=\"0\"/><container><name>M</name></container>"
        "</container></lessons></kvtml>\n";
    const std::string cards =
        "<openSM2sync number_of_entries=\"2\"><log type=\"16\" o_id=\"f\"><f>a [b:c]</f>"
        "<b>d &lt;br&gt;e</b></log><log type=\"6\" o_id=\"c\" card_t=\"5\" fact=\"f\" "
        "fact_v=\"5.1\"></log></openSM2sync>\n";
    Write(root / "import_xml",
          {kvtml, cards,
           "<kvtml title=\"Old\"><lesson><desc no=\"1\">L</desc></lesson><e m=\"1\"><o>a</o>"
           "<t>b</t></e></kvtml>",
           "<!DOCTYPE kvtml [<!ENTITY a \"aa\"><!ENTITY b \"&a;&a;\">]><kvtml version=\"2\">"
           "&b;</kvtml>"});
    Write(root / "import_zip", {StoredZip({{"cards.xml", cards}, {"METADATA", "x:y\n"}}),
                                StoredZip({{"a", "b"}, {"dir/", ""}})});
    Write(root / "import_anki",
          {std::string("SQLite format 3\0", 16), std::string("\x0a\x05\x0a\x03a.j\x08\x01", 9)});
    return 0;
}
