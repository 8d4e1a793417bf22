// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/run_larkspan.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QThreadPool>
#include <QTimer>

#include "app/command_line.h"
#include "app/program_icon.h"
#include "app/single_instance.h"
#include "lettering/faces.h"
#include "lettering/qt_text.h"
#include "picture/picture_decoder.h"
#include "study/build_info.h"
#include "study/folder_names.h"
#include "study/open_study.h"
#include "study/program_folder.h"
#include "window/form1.h"
#include "window/qt_platform_services.h"
#include "window/study_opening.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// What was said about the studies named, for a box over the window and for
// the terminal the program was started from, if any.
std::vector<std::string> OpenNamedStudy(const std::vector<std::string>& studies,
                                        const fs::path& programFolder) {
    std::vector<std::string> said;
    if (studies.empty()) {
        return said;
    }
    const fs::path study = studies.front();
    for (std::string text : {DescribeOpenedStudy(study, OpenStudyFile(study, programFolder)),
                             DescribeStudiesNotOpened(studies)}) {
        if (!text.empty()) {
            said.push_back(std::move(text));
        }
    }
    return said;
}

// On X11 the clipboard that the program holds (text copied from the text
// area, or only selected there) goes over to the desktop's clipboard
// manager in Qt's teardown, so that it can still be pasted once the
// program has ended. The teardown also waits for the tasks of Qt's thread
// pool, and takes away what a picture still being decoded needs; with
// either still at work, the clipboard is given up rather than the user kept
// waiting or the decode left without its ground.
bool HandsOverX11Clipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (clipboard->ownsClipboard() || clipboard->ownsSelection()) &&
           QThreadPool::globalInstance()->activeThreadCount() == 0 &&
           PictureDecoder::BusyThreads() == 0;
}

}  // namespace

int RunLarkspan(int argc, char* argv[], const std::function<void(Form1&)>& shown) {
    const CommandLine command = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
        case CommandLine::Action::ShowHelp:
            PrintHelp(std::cout, LibraryFolder(ProgramFolderFor(ExecutableFolder())));
            return std::cout.flush() ? 0 : kWrongUsage;
        case CommandLine::Action::ShowVersion:
            PrintVersion(std::cout);
            return std::cout.flush() ? 0 : kWrongUsage;
        case CommandLine::Action::WrongUsage:
            PrintUsageError(std::cerr, command.complaint);
            return kWrongUsage;
        case CommandLine::Action::Start:
            break;
    }
    // One window for each program folder: the one already open takes the studies.
    SingleInstance instance(ProgramFolderFor(ExecutableFolder()));
    if (const std::optional<int> status = instance.HandOver(command.studies)) {
        return *status;
    }

    // Qt gets its own options and nothing else, so that no study's name can
    // be taken for one of them.
    std::vector<std::string> toolkitArguments{argv[0]};
    toolkitArguments.insert(toolkitArguments.end(), command.toolkitOptions.begin(),
                            command.toolkitOptions.end());
    std::vector<char*> toolkitArgv;
    for (std::string& argument : toolkitArguments) {
        toolkitArgv.push_back(argument.data());
    }
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());

    QApplication application(toolkitArgc, toolkitArgv.data());
    QApplication::setApplicationName(ToDisplayText(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(build_info::kVersion));
    // A Wayland compositor matches the window to its desktop entry and icon
    // by this name.
    QApplication::setDesktopFileName(QString::fromLatin1(build_info::kAppId));
    QApplication::setWindowIcon(ProgramIcon());

    SubstituteMissingFaces();
    const fs::path programFolder = PrepareProgramFolder(ExecutableFolder());
    const std::vector<std::string> said = OpenNamedStudy(command.studies, programFolder);
    Form1 form1(programFolder);
    instance.Serve(form1);
    form1.show();

    for (const std::string& text : said) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::cerr << "larkspan: " << line << '\n';
    }
    // Told over the window, once it is up.
    QTimer::singleShot(0, &form1, [&form1, &said] {
        for (const std::string& text : said) {
            ShowMessageBox(&form1, text, "");
        }
    });
    if (shown) {
        shown(form1);
    }
    const int status = QApplication::exec();

    // Everything the program writes is on disk before its event loop ends:
    // a study is copied when it is chosen, each copy flushed before it is
    // renamed into place, and nothing is saved on the way out. What Qt's
    // teardown would still do, the system does as well when the process
    // ends, and the teardown can wait without end: for a worker thread busy
    // in a decode that cannot be interrupted, and under Wayland for Qt's
    // event thread, which Qt 6.4 at times never stops (the main thread then
    // waits in QWaylandDisplay's destructor for good). So the program ends
    // here, at once, unless it still has a clipboard to hand over.
    if (HandsOverX11Clipboard()) {
        return status;
    }
    // Only the program's own output: a stream that a library's thread holds
    // (the speech service's reader waits with its stream locked) would keep
    // a flush of every stream waiting.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

}  // namespace larkspan
