// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <iostream>
#include <string>
#include <vector>

#include "import/import_command.h"
#include "study/build_info.h"
#include "study/folder_names.h"
#include "study/program_folder.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The library the window program uses, as the checker finds it; made
    // as the window's first start makes it, samples and all, only when
    // studies are written into it.
    const ImportCommandSetup setup{LibraryFolder(ProgramFolderFor(ExecutableFolder())),
                                   build_info::kVersion, build_info::kOwnership,
                                   [] { PrepareProgramFolder(ExecutableFolder()); }};
    return RunImport(arguments, setup, std::cout, std::cerr);
}
