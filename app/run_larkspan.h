// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>

namespace larkspan {

class Form1;

// The whole program, as main() runs it: reads the command line, opens the
// study named on it, shows the window, and ends the process when the
// window closes. `shown`, when given, runs once the window is shown: the
// tests that start and quit the program drive it from there.
int RunLarkspan(int argc, char* argv[], const std::function<void(Form1&)>& shown = {});

}  // namespace larkspan
