// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QFont>

namespace larkspan {

// The window was designed in "MS Sans Serif" and Arial, which are rarely
// installed outside Windows. Tells Qt, for the whole program, which faces
// stand in for them; to be called once, as the program starts, before the
// window is made.
void SubstituteMissingFaces();

// The window's own face at `points`, as it was designed: "MS Sans Serif",
// or what stands in for it.
QFont SansFont(double points, bool bold = false);

}  // namespace larkspan
