// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "stepping/form1_state.h"

namespace larkspan {

// The names of the regular files (or links to them) in `folder` that match
// `pattern`, hidden dot files left out, in the order the folder gives them.
// A folder that cannot be read lists nothing.
std::vector<std::string> ListFiles(const std::filesystem::path& folder, std::string_view pattern);

// Re-reads File1's folder: ListFiles of its pattern, in the order of
// SortStudyNames for the user's locale. The selection is cleared.
void RefreshFileList(FileListView& File1);

// Sorts names as a file manager does: by the collation of `locale` (an ICU
// locale such as "de_DE"; empty for ICU's root order), numbers by their
// value, so "file2" comes before "file10" and "Ärzte" in German before
// "zoo". Names that differ only in letter case stay apart, side by side.
void SortStudyNames(std::vector<std::string>& names, const std::string& locale);

}  // namespace larkspan
