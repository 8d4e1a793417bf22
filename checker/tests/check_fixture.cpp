// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/tests/check_fixture.h"

#include <map>
#include <sstream>

#include "checker/finding_printer.h"
#include "checker/quoted_text.h"
#include "checker/utf8_text.h"

namespace larkspan {

namespace fs = std::filesystem;

CheckFixture::CheckFixture() {
    fs::create_directories(library / "pictures");
    fs::create_directories(studies / "pictures");
    fs::create_directories(home);
}

std::string CheckFixture::Expand(std::string text) const {
    for (const auto& [name, folder] : {std::pair{std::string("{lib}"), library.string()},
                                       std::pair{std::string("{studies}"), studies.string()},
                                       std::pair{std::string("{home}"), home.string()}}) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + folder.size())) {
            text.replace(at, name.size(), folder);
        }
    }
    return text;
}

PictureFacts FakeInspect(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) {
        return {PictureVerdict::Missing};
    }
    if (fs::is_directory(file, error)) {
        return {PictureVerdict::NotAFile};
    }
    std::istringstream content(ReadFile(file));
    std::string verdict;
    content >> verdict;
    static const std::map<std::string, PictureVerdict> kVerdicts{
        {"Shown", PictureVerdict::Shown},
        {"Unreadable", PictureVerdict::Unreadable},
        {"NoPicture", PictureVerdict::NoPicture},
        {"FileTooBig", PictureVerdict::FileTooBig},
        {"TooManyPixels", PictureVerdict::TooManyPixels},
        {"TooManyScans", PictureVerdict::TooManyScans},
        {"TooSlow", PictureVerdict::TooSlow}};
    const auto found = kVerdicts.find(verdict);
    PictureFacts facts{found == kVerdicts.end() ? PictureVerdict::NoPicture : found->second};
    for (std::string word; content >> word;) {
        if (word == "damaged") {
            facts.damaged = true;
        } else if (word.starts_with("ms=")) {
            facts.decodeTime = std::chrono::milliseconds(std::stol(word.substr(3)));
        } else if (word.starts_with("bytes=")) {
            facts.fullDecodeBytes = std::stoull(word.substr(6));
        } else if (const std::size_t x = word.find('x'); x != std::string::npos) {
            facts.width = std::stoi(word.substr(0, x));
            facts.height = std::stoi(word.substr(x + 1));
        }
    }
    return facts;
}

void Picture(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    WriteFile(path, content);
}

std::optional<std::string> FakeMeasureTitle(std::string_view title) {
    constexpr std::size_t kLine = 20;
    if (CharactersBefore(title, title.size()) <= long(kLine)) {
        return std::nullopt;
    }
    std::size_t cut = 0;
    for (std::size_t at = title.find(' '); at != std::string_view::npos && at < kLine;
         at = title.find(' ', at + 1)) {
        cut = at;
    }
    return std::string(title.substr(0, cut == 0 ? kLine - 1 : cut)) + std::string(kEllipsis);
}

CharacterLook FakeCoverage(char32_t c, TextFace) {
    using Shows = CharacterLook::Shows;
    if (c == 0x07) {
        return {Shows::Itself, "wasy10"};
    }
    if (c == 0x0C || c == 0x200D) {
        return {Shows::Nothing, ""};
    }
    if ((c >= 0x4E00 && c <= 0x9FFF) || c >= 0x1F400 || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return {Shows::Box, "Liberation Sans"};
    }
    return {Shows::Itself, "Liberation Sans"};
}

std::vector<std::string> Printed(std::string_view file, const std::vector<Finding>& findings) {
    std::vector<std::string> printed;
    for (const Finding& finding : findings) {
        printed.push_back(FormatFinding(file, finding));
    }
    return printed;
}

void ExpectFindings(const CheckCase& c) {
    CheckFixture fixture;
    const fs::path file = (c.inLibrary ? fixture.library : fixture.studies) / c.fileName;
    WriteFile(file, fixture.Expand(c.makeStudy ? c.makeStudy() : c.study));
    c.layOut(fixture);
    CheckSettings settings{fixture.library, FakeInspect, c.verbose};
    settings.measureTitle = FakeMeasureTitle;
    settings.homeFolder = fixture.home;
    settings.glyphCoverage = c.coverage;

    std::vector<std::string> expected;
    for (const std::string& finding : c.findings) {
        expected.push_back(fixture.Expand(finding));
    }
    EXPECT_EQ(Printed(c.fileName, CheckStudyFile(file, settings)), expected);
}

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

}  // namespace larkspan
