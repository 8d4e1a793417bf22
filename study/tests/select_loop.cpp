// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Chooses the two studies of a library in turn, for ever and as fast as it
// can. A test kills it at random moments and looks at what it left behind.

#include <filesystem>

#include "study/load_study.h"
#include "study/select_study.h"
#include "testing/null_platform.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path program = argv[1];
    Form1State state;
    NullPlatform platform;
    LoadStudy(state, program);
    for (long i = 0;; ++i) {
        state.File1.listIndex = i % 2;
        SelectStudy(state, program, platform);
    }
}
