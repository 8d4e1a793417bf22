// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/run_larkspan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QClipboard>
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

// What is at a path, to tell whether a file was replaced.
struct Identity {
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

Identity IdentityOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// The study named on the command line, opened in a process of its own,
// made before the program has any thread: a study on a share that stopped
// answering would otherwise hold the start for good, and a thread stuck in
// such a read holds up the process's end as well. Given up, the process is
// killed, so that what it read late can never replace the current study
// behind the window's back.
class StudyOpening {
public:
    StudyOpening(const fs::path& study, const fs::path& programFolder, const StudyOpener& opener)
        : study_(study), currentStudy_(CurrentStudyFile(programFolder)) {
        before_ = IdentityOf(currentStudy_);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            opened_ = {OpenedStudy::Outcome::Unreadable, std::strerror(errno), {}};
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            // Nothing of the program's start may run twice: whatever
            // happens here, the child ends here.
            try {
                ::close(ends[0]);
                const std::string said = Say(opener(study, programFolder));
                const bool told =
                    ::write(ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
                ::_exit(told ? 0 : 1);
            } catch (...) {
                ::_exit(1);
            }
        }
        ::close(ends[1]);
        if (child_ < 0) {
            ::close(ends[0]);
            opened_ = {OpenedStudy::Outcome::Unreadable, std::strerror(errno), {}};
            return;
        }
        report_ = ends[0];
    }

    ~StudyOpening() {
        if (report_ >= 0) {
            ::close(report_);
        }
    }

    StudyOpening(const StudyOpening&) = delete;
    StudyOpening& operator=(const StudyOpening&) = delete;

    // What became of it: waited for kOpenStudyWait at most.
    OpenedStudy Outcome() {
        if (report_ < 0) {
            return opened_;
        }
        const bool ended = ReadReport(std::chrono::steady_clock::now() + kOpenStudyWait);
        if (!ended) {
            ::kill(child_, SIGKILL);
            // A process killed in a read that never returns never gets as
            // far as writing; one that was writing ends at once.
            ReadReport(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        }
        if (std::optional<OpenedStudy> told = Told()) {
            ::waitpid(child_, nullptr, 0);
            return *told;
        }
        if (!ended) {
            ::waitpid(child_, nullptr, WNOHANG);
            // Killed just after it replaced the current study, before it
            // could say so: it opened.
            return IdentityOf(currentStudy_) == before_
                       ? OpenedStudy{OpenedStudy::Outcome::NotInTime, "", {}}
                       : OpenedStudy{};
        }
        ::waitpid(child_, nullptr, 0);
        return {OpenedStudy::Outcome::Unreadable, "", {}};
    }

    const fs::path& Study() const { return study_; }

private:
    // Reads what the child says until it ends, or until `deadline`: whether
    // it ended.
    bool ReadReport(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{report_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 0)));
            if (polled == 0) {
                return false;
            }
            if (polled < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            char buffer[4096];
            const ssize_t count = ::read(report_, buffer, sizeof buffer);
            if (count == 0) {
                return true;
            }
            if (count > 0) {
                said_.append(buffer, static_cast<std::size_t>(count));
            } else if (errno != EINTR) {
                return true;
            }
        }
    }

    // What the child says of the opening: its outcome, the number of
    // pictures left behind, the detail and each of those pictures, each
    // ended by a NUL, which no path and no message holds.
    static std::string Say(const OpenedStudy& opened) {
        std::string said = std::to_string(static_cast<int>(opened.outcome));
        said.push_back('\0');
        said += std::to_string(opened.picturesLeftBehind.size());
        said.push_back('\0');
        said += opened.detail;
        said.push_back('\0');
        for (const std::string& picture : opened.picturesLeftBehind) {
            said += picture;
            said.push_back('\0');
        }
        return said;
    }

    // What the child said, once it has said all of it.
    std::optional<OpenedStudy> Told() const {
        std::vector<std::string> fields;
        for (std::size_t from = 0; from < said_.size();) {
            const std::size_t end = said_.find('\0', from);
            if (end == std::string::npos) {
                break;
            }
            fields.push_back(said_.substr(from, end - from));
            from = end + 1;
        }
        if (fields.size() < 3 ||
            fields.size() != 3 + static_cast<std::size_t>(std::atol(fields[1].c_str()))) {
            return std::nullopt;
        }
        OpenedStudy told;
        told.outcome = static_cast<OpenedStudy::Outcome>(std::atoi(fields[0].c_str()));
        told.detail = fields[2];
        told.picturesLeftBehind.assign(fields.begin() + 3, fields.end());
        return told;
    }

    fs::path study_;
    fs::path currentStudy_;
    Identity before_;
    pid_t child_ = -1;
    int report_ = -1;
    std::string said_;
    OpenedStudy opened_;
};

// What was said about the studies named, for a box over the window and for
// the terminal the program was started from, if any.
std::vector<std::string> Said(StudyOpening* opening, const std::vector<std::string>& studies) {
    std::vector<std::string> said;
    if (!opening) {
        return said;
    }
    for (std::string text : {DescribeOpenedStudy(opening->Study(), opening->Outcome()),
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
// program has ended. The teardown takes away what a picture being decoded
// needs, and a read that never returns would keep a decoding thread at it
// for good; with any decoding thread left, the clipboard is given up rather
// than the decode left without its ground.
bool HandsOverX11Clipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (clipboard->ownsClipboard() || clipboard->ownsSelection()) &&
           PictureDecoder::BusyThreads() == 0;
}

}  // namespace

int RunLarkspan(int argc, char* argv[], const std::function<void(Form1&)>& shown,
                const StudyOpener& open) {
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

    // Before the application object, which starts threads of its own.
    const fs::path programFolder = PrepareProgramFolder(ExecutableFolder());
    std::optional<StudyOpening> opening;
    if (!command.studies.empty()) {
        const StudyOpener opener = open ? open : [](const fs::path& file, const fs::path& folder) {
            return OpenStudyFile(file, folder);
        };
        opening.emplace(command.studies.front(), programFolder, opener);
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
    const std::vector<std::string> said = Said(opening ? &*opening : nullptr, command.studies);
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
    PictureDecoder::LeaveThreads();
    ::_exit(status);
}

}  // namespace larkspan
