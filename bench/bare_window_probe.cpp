// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The baseline for the start-up figures: a bare Qt main window of the same
// size as Larkspan's, with one menu bar, and nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "bench/first_paint.h"

int main(int argc, char* argv[]) {
    using namespace larkspan;
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    auto* client = new QWidget(&window);
    client->setFixedSize(551, 458);
    window.setCentralWidget(client);
    new FirstPaintReporter(&window);
    window.show();
    return QApplication::exec();
}
