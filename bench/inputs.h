// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>

namespace larkspan {

// The benchmarks' inputs, made in code so that no large file is committed.

// A study of `lines` lines after its title, questions and answers in turn,
// some with non-ASCII letters: about 40 bytes a line, CR LF line ends.
void WriteStudy(const std::filesystem::path& path, long lines);

// A program folder: `default.ini` holding a study of `studyLines` lines,
// and QNA/ holding `libraryFiles` small studies.
void MakeProgramFolder(const std::filesystem::path& folder, long studyLines, int libraryFiles);

// A `width` x `height` JPEG of photo-like content (smooth shading, edges and
// grain), written once and kept.
void MakePhoto(const std::filesystem::path& path, int width, int height);

}  // namespace larkspan
