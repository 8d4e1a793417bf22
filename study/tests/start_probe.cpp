// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The program's start as far as the window's load sequence, run by the start
// tests from folders they lay out: the folder it is run from is what is being
// tested, so it must be a program of its own. Writes the program folder it
// chose to standard output, byte for byte.

#include <cstdio>

#include "stepping/form1_state.h"
#include "study/load_study.h"
#include "study/program_folder.h"

int main() {
    using namespace larkspan;
    const std::filesystem::path programFolder = PrepareProgramFolder(ExecutableFolder());
    Form1State state;
    LoadStudy(state, programFolder);
    const std::string& bytes = programFolder.native();
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
