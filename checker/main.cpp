// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <iostream>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "checker/command_line.h"
#include "study/folder_names.h"
#include "window/build_info.h"
#include "window/picture_loader.h"
#include "window/program_folder.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Qt finds its image plugins through the application object; a core one
    // needs no display.
    QCoreApplication application(argc, argv);

    const CheckerSetup setup{LibraryFolder(ProgramFolderFor(ExecutableFolder())), InspectPicture,
                             build_info::kVersion, build_info::kOwnership};
    const int status = RunCheck(arguments, setup, std::cout, std::cerr);
    // Findings that never arrived (a full disk, a closed pipe) are no clean bill.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "larkspan-check: the findings could not be written\n";
        return kWrongUsage;
    }
    return status;
}
