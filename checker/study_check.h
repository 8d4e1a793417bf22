// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/card_note.h"
#include "checker/finding.h"
#include "picture/picture_verdict.h"
#include "study/line_list.h"

namespace larkspan {

// The study checker: what a person will meet stepping through a study,
// found by reading it and stepping through it with the program's own code,
// told line by line before they meet it.

// Decodes the picture at a path as the window would. The window's loader in
// the program; a fake in tests.
using PictureInspector = std::function<PictureFacts(const std::filesystem::path& file)>;

// Says how the window's title label shows a title that is too wide for it:
// the text it shows, cut short with "…". Nothing for a title that fits. The
// label's font metrics decide, so the window's code measures.
using TitleMeasure = std::function<std::optional<std::string>(std::string_view title)>;

// Where the window shows a study's text, each in a face of its own: the
// cards in the text area, the title on its label.
enum class TextFace { TextArea, Title };

// How the window draws a character, told by its own text layout.
struct CharacterLook {
    enum class Shows {
        Itself,   // a font has it; for a control character, a sign of a symbol font
        Box,      // no installed font has it
        Nothing,  // laid out as nothing, as a form feed is
    };
    Shows shows = Shows::Itself;
    std::string font;  // the family that draws it
};

// How the window draws `character`, which is not ASCII or is a control
// character, in `face`: the window's text layout with its fonts and Qt's
// fallback decide, so the window's code measures.
using GlyphCoverage = std::function<CharacterLook(char32_t character, TextFace face)>;

class CheckMemory;

struct CheckSettings {
    // Where the program looks for a picture named by a relative path.
    std::filesystem::path libraryFolder;
    PictureInspector inspectPicture;
    // Also tell the character set and line ends read.
    bool verbose = false;
    // None: titles are not measured.
    TitleMeasure measureTitle{};
    // The processor time the window's loader gives a picture's decode.
    std::chrono::milliseconds decodeBudget{1000};
    // What "~" in a picture's path was meant to stand for.
    std::filesystem::path homeFolder{};
    // None: characters are not looked up, and control characters are taken
    // to show as boxes.
    GlyphCoverage glyphCoverage{};
    // The most memory the loader gives a picture, decoded.
    std::uint64_t pictureMemoryBytes = std::uint64_t{128} << 20;
    // What the checks of one run share: the folders listed for picture
    // hints, each picture's bytes, each character's look. None: each check
    // learns them for itself.
    CheckMemory* memory = nullptr;
};

// Reads the study at `file` as the program reads it and checks it: the
// findings in line order; none for a study that shows as it was meant to.
std::vector<Finding> CheckStudyFile(const std::filesystem::path& file,
                                    const CheckSettings& settings);

// Checks a study's bytes, read from the file `studyFile` (none for standard
// input). A study outside the library, opened by its name, shows the
// pictures that lie beside it; chosen from the library, the library's.
std::vector<Finding> CheckStudyText(std::string bytes,
                                    const std::optional<std::filesystem::path>& studyFile,
                                    const CheckSettings& settings);

// Checks lines already read. `blankFromDoubledEnds` lists, in order, the
// blank lines (counted from 0) that a CR CR LF made, said of the file once.
// `characters`, when given, holds every character but ASCII in the lines:
// where none of them shows as a box, no line is looked at for one. `cards`,
// when given, has one note for each line, and the cards it notes as quiet
// are passed over.
std::vector<Finding> CheckStudyLines(LineList lines,
                                     const std::optional<std::filesystem::path>& studyFile,
                                     const CheckSettings& settings,
                                     const std::vector<long>& blankFromDoubledEnds = {},
                                     const std::vector<char32_t>* characters = nullptr,
                                     const std::vector<CardNote>* cards = nullptr);

}  // namespace larkspan
