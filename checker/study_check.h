// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "study/line_list.h"
#include "window/picture_verdict.h"

namespace larkspan {

// The study checker: what a person will meet stepping through a study,
// found by reading it and stepping through it with the program's own code,
// told line by line before they meet it.

enum class Severity { Error, Warning, Note };

struct Finding {
    long line;  // counted from 1, as an editor counts
    Severity severity;
    std::string text;

    friend bool operator==(const Finding&, const Finding&) = default;
};

// Decodes the picture at a path as the window would. The window's loader in
// the program; a fake in tests.
using PictureInspector = std::function<PictureFacts(const std::filesystem::path& file)>;

struct CheckSettings {
    // Where the program looks for a picture named by a relative path.
    std::filesystem::path libraryFolder;
    PictureInspector inspectPicture;
    // Also tell the character set and line ends read.
    bool verbose = false;
};

// Reads the study at `file` as the program reads it and checks it: the
// findings in line order; none for a study that shows as it was meant to.
std::vector<Finding> CheckStudyFile(const std::filesystem::path& file,
                                    const CheckSettings& settings);

// Checks lines already read. `studyFolder` is where the study itself lies
// (empty for the current folder): a picture missing from the library may be
// found beside it.
std::vector<Finding> CheckStudyLines(LineList lines, const std::filesystem::path& studyFolder,
                                     const CheckSettings& settings);

// "FILE:LINE: error: text", the form that editors and terminals jump to.
std::string FormatFinding(std::string_view file, const Finding& finding);

}  // namespace larkspan
