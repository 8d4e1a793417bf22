// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <optional>

namespace larkspan {

// Paths here stay the bytes the kernel gives: a folder whose name is not
// UTF-8 (as an old archive unpacks) would not survive a trip through QString,
// and the library would be looked for somewhere else.

// The folder that holds the running executable, links resolved.
std::filesystem::path ExecutableFolder();

// Where the library and the current study live. An installed copy keeps
// them in the user's data folder, created when missing, even when the user
// could write beside the executable (root can write to /usr/bin). Any other
// copy keeps them beside its executable when the user may write there (a
// portable copy, or a build folder), and in the user's data folder otherwise.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder);

// The folder ChooseProgramFolder chooses, without creating it: for a
// program that only looks, as the checker does.
std::filesystem::path ProgramFolderFor(const std::filesystem::path& executableFolder);

// The program's start, up to the window's load sequence: chooses the program
// folder, gives a library that does not exist yet the samples, and clears
// away what a run killed in the middle of a copy left behind.
std::filesystem::path PrepareProgramFolder(const std::filesystem::path& executableFolder);

}  // namespace larkspan
