// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <iostream>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "import/import_command.h"
#include "lettering/faces.h"
#include "lettering/glyph_coverage.h"
#include "study/build_info.h"
#include "study/folder_names.h"
#include "study/program_folder.h"

namespace {

// Qt's own messages (a font's "OpenType support missing") would reach the
// user raw, between the summary's lines; only a fatal one is told.
void KeepQtMessagesOut(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::cerr << "larkspan-import: " << message.toStdString() << "\n";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace larkspan;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Which characters the window's fonts draw is measured with its text
    // layout, which needs a GUI application but no display. Qt is not given
    // the command line, whose files may look like its own options.
    qInstallMessageHandler(KeepQtMessagesOut);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    SubstituteMissingFaces();
    // The library the window program uses, as the checker finds it; made
    // as the window's first start makes it, samples and all, only when
    // studies are written into it.
    const ImportCommandSetup setup{
        LibraryFolder(ProgramFolderFor(ExecutableFolder())), build_info::kVersion,
        build_info::kOwnership, [] { PrepareProgramFolder(ExecutableFolder()); },
        [font = TextAreaFont()](char32_t c) {
            return HowDrawn(c, font).drawn != CharacterDrawing::Drawn::AsBox;
        }};
    return RunImport(arguments, setup, std::cout, std::cerr);
}
