// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "stepping/form1_state.h"

// Re-reads File1's folder: the regular files (or links to them) whose names
// match File1's pattern, hidden dot files left out, sorted by name without
// regard to case. A folder that cannot be read lists nothing. The selection
// is cleared.
void RefreshFileList(FileListView& File1);
