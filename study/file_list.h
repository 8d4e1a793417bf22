// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

#include "stepping/form1_state.h"

namespace larkspan {

// Re-reads File1's folder: the regular files (or links to them) whose names
// match File1's pattern, hidden dot files left out, in the order of
// SortStudyNames for the user's locale. A folder that cannot be read lists
// nothing. The selection is cleared.
void RefreshFileList(FileListView& File1);

// Sorts names as a file manager does: by the collation of `locale` (an ICU
// locale such as "de_DE"; empty for ICU's root order), numbers by their
// value, so "file2" comes before "file10" and "Ärzte" in German before
// "zoo". Names that differ only in letter case stay apart, side by side.
void SortStudyNames(std::vector<std::string>& names, const std::string& locale);

}  // namespace larkspan
