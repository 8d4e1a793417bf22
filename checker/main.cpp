// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include <QGuiApplication>
#include <QImageReader>

#include "checker/command_line.h"
#include "checker/output_file.h"
#include "checker/quoted_text.h"
#include "checker/window_look.h"
#include "lettering/faces.h"
#include "lettering/title_text.h"
#include "picture/picture_loader.h"
#include "study/build_info.h"
#include "study/folder_names.h"
#include "study/program_folder.h"

namespace {

// Qt's own messages (a decoder's "Corrupt JPEG data", a device's "Invalid
// pos") would reach the user raw, between the findings; what they say of a
// picture, the loader's verdict says in the user's words. Only a fatal one,
// which ends the program, is told.
void KeepQtMessagesOut(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "larkspan-check: " << larkspan::ShownName(message.toStdString()) << "\n";
    }
}

// libpng says what it thinks of a damaged file straight on standard error
// ("libpng error: Read Error"), past Qt's messages; while a picture is
// decoded, standard error is a sink, and the verdict says it in the user's
// words. The checker decodes on its one thread, so nothing else is lost.
larkspan::PictureFacts InspectQuietly(const std::filesystem::path& file) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && sink >= 0) {
        ::dup2(sink, STDERR_FILENO);
    }
    const larkspan::PictureFacts facts = larkspan::InspectPicture(file);
    std::fflush(stderr);
    if (saved >= 0 && sink >= 0) {
        ::dup2(saved, STDERR_FILENO);
    }
    for (const int fd : {saved, sink}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return facts;
}

bool NoColourAsked() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* terminal = std::getenv("TERM");
    return (noColour && *noColour) || (terminal && std::strcmp(terminal, "dumb") == 0);
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace larkspan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A reader that stops reading makes a write fail, which ends the check
    // with the status the help gives, instead of a signal that kills it.
    std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(KeepQtMessagesOut);
    // The title is measured with the window's font metrics, which need a
    // GUI application but no display: the offscreen platform measures with
    // the same fonts and at the logical 96 dpi the window is laid out in.
    // Qt is not given the command line, whose files may look like its own
    // options.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    SubstituteMissingFaces();

    CheckerSetup setup{{LibraryFolder(ProgramFolderFor(ExecutableFolder())), InspectQuietly},
                       build_info::kVersion,
                       build_info::kOwnership};
    setup.check.measureTitle = TitleCutShort;
    setup.check.glyphCoverage = LookInWindow;
    setup.check.decodeBudget = kDecodeBudget;
    setup.check.pictureMemoryBytes = std::uint64_t(QImageReader::allocationLimit()) << 20;
    if (const char* home = std::getenv("HOME")) {
        setup.check.homeFolder = home;
    }
    setup.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    setup.noColour = NoColourAsked();

    OutputFile output(STDOUT_FILENO);
    std::ostream out(&output);
    const int status = RunCheck(arguments, setup, std::cin, out, std::cerr);
    out.flush();
    if (output.Error() != 0) {
        // A closed pipe is the reader's choice, and needs no word.
        if (output.Error() != EPIPE) {
            std::cerr << "larkspan-check: the findings could not be written: "
                      << std::strerror(output.Error()) << "\n";
        }
        return kWrongUsage;
    }
    return status;
}
