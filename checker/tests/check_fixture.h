// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/study_check.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

// A program's library and a folder of studies elsewhere, made in code, and
// a home folder for "~".
struct CheckFixture {
    TempFolder root;
    std::filesystem::path library = root / "program" / "QNA";
    std::filesystem::path studies = root / "studies";
    std::filesystem::path home = root / "home";
    CheckFixture();

    // Every "{lib}", "{studies}" and "{home}" in `text` becomes that folder.
    std::string Expand(std::string text) const;
};

// Stands for the window's picture loader: a picture file of the fixtures
// says in its content what the loader would make of it, as "Shown 400x600",
// "TooManyScans", "Shown 600x420 damaged", "Shown 600x420 ms=300" or
// "TooManyPixels 4200x4200 bytes=141120000".
PictureFacts FakeInspect(const std::filesystem::path& file);
// Writes such a picture file, and the folders it lies in.
void Picture(const std::filesystem::path& path, std::string_view content);

// Stands for the window's title label: a line of 20 characters, a longer
// title cut after its last word that fits, with "…".
std::optional<std::string> FakeMeasureTitle(std::string_view title);

std::vector<std::string> Printed(std::string_view file, const std::vector<Finding>& findings);

// One study, checked: what it holds, what else the folders hold, and the
// findings as printed, with the folders written as above.
struct CheckCase {
    const char* name;
    // Written to the library, or among the studies elsewhere, its folders
    // written as below.
    std::string study = "";
    std::vector<std::string> findings;
    std::function<void(const CheckFixture&)> layOut = [](const CheckFixture&) {};
    bool inLibrary = true;
    bool verbose = false;
    const char* fileName = "s.qna";
    // Makes a big study when its row runs, in place of `study`.
    std::string (*makeStudy)() = nullptr;
    // How the window draws characters; none for rows that do not look.
    GlyphCoverage coverage{};
};

// Stands for the window's fonts: Chinese and Japanese characters (U+4E00
// to U+9FFF) and the emoji from U+1F400 on are boxes, the bell is a sign
// of "wasy10", a form feed and a zero-width joiner nothing, and every other
// character itself, a control character but the bell a box.
CharacterLook FakeCoverage(char32_t c, TextFace face);

// Checks the study of `c` as CheckStudyFile does, with the fake loader and
// title, and compares the findings.
void ExpectFindings(const CheckCase& c);

std::string Repeated(std::string_view text, int times);

}  // namespace larkspan
