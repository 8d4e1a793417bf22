#pragma once

#include <filesystem>

// Where the library and the current study live: beside the executable when
// the user may write there (a portable copy, or a build folder), otherwise
// in the user's data folder for the program, created when missing, so that
// an installed copy works too.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder);
