// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <QApplication>

#include "window/build_info.h"
#include "window/faces.h"
#include "window/form1.h"
#include "window/program_folder.h"
#include "window/qt_text.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    QApplication application(argc, argv);
    QApplication::setApplicationName(ToDisplayText(kApplicationTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(build_info::kVersion));
    // A Wayland compositor matches the window to its desktop entry and icon
    // by this name.
    QApplication::setDesktopFileName(QString::fromLatin1(build_info::kAppId));

    SubstituteMissingFaces();
    Form1 form1(PrepareProgramFolder(ExecutableFolder()));
    form1.show();
    return QApplication::exec();
}
