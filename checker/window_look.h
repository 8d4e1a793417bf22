// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include "checker/study_check.h"

namespace larkspan {

// The checker's GlyphCoverage as the window draws: the title's face or the
// text area's, with the fonts Qt falls back to (lettering/glyph_coverage.h).
// Needs a GUI application.
CharacterLook LookInWindow(char32_t character, TextFace face);

}  // namespace larkspan
