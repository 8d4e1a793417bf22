// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan's start, exactly as main() does it, on the program folder given
// as the argument, ending at the first painted frame.

#include <QApplication>

#include "bench/first_paint.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Larkspan"));
    Form1 form1(argc > 1 ? argv[1] : ".");
    new FirstPaintReporter(&form1);
    form1.show();
    return QApplication::exec();
}
