// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan's start as main() does it, but on the program folder given as the
// argument rather than the one beside the executable, and with no samples
// given to a new library: the application object, the faces, the window's
// load and first paint, which ends the run.

#include <QApplication>

#include "bench/first_paint.h"
#include "lettering/faces.h"
#include "lettering/qt_text.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    QApplication application(argc, argv);
    QApplication::setApplicationName(ToDisplayText(kApplicationTitle));
    SubstituteMissingFaces();
    Form1 form1(argc > 1 ? argv[1] : ".");
    new FirstPaintReporter(&form1);
    form1.show();
    return QApplication::exec();
}
