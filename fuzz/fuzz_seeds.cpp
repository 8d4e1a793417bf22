// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Writes the fuzzers' seed corpora: fuzz_seeds FOLDER makes
// FOLDER/study_text, FOLDER/step_text, FOLDER/study_check and
// FOLDER/jpeg_scans.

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
    return 0;
}
