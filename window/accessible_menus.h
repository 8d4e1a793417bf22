// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

class QMenuBar;

namespace larkspan {

// Describes the items of `menuBar` and of its menus to assistive technology
// with the keys that choose them where those keys work: the item's letter
// while its menu is open, the letters from the menu bar on, and its
// shortcut. Qt's own description gives an item's letter with Alt, which
// works only for the menus in the menu bar.
void DescribeMenuItems(QMenuBar* menuBar);

}  // namespace larkspan
