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

// How the text of a study made by WriteCheckStudy is written.
enum class StudyText {
    Ascii,            // English without an accent
    AccentedUtf8,     // French, an accented letter or two on every line, in UTF-8
    AccentedWindows,  // the same in Windows-1252, as an older Windows editor saves it
};

// A study of `lines` lines after its title, questions and answers in turn,
// in the text given: about 45 bytes a line, CR LF line ends, nothing the
// study checker finds.
void WriteCheckStudy(const std::filesystem::path& path, long lines, StudyText text);

// A library of `studies` studies, each with a question and a picture line
// that names a picture that is not there, and a folder of pictures of
// `pictures` files beside them, none of the names wanted.
void MakeLibraryWithMissingPictures(const std::filesystem::path& library, int studies,
                                    int pictures);

// A program folder: `default.ini` holding a study of `studyLines` lines,
// and QNA/ holding `libraryFiles` small studies.
void MakeProgramFolder(const std::filesystem::path& folder, long studyLines, int libraryFiles);

// A `width` x `height` JPEG of photo-like content (smooth shading, edges and
// grain), written once and kept.
void MakePhoto(const std::filesystem::path& path, int width, int height);

}  // namespace larkspan
