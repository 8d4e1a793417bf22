// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>

namespace larkspan {

// The program's icon at every size it is drawn at, the same files that are
// installed for the desktop: a task switcher, a title bar and a dock each
// take the size they show.
QIcon ProgramIcon();

}  // namespace larkspan
