// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

#include "lettering/faces.h"

// Widgets need an application object, and the tests need no display.
int main(int argc, char* argv[]) {
    using namespace larkspan;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    SubstituteMissingFaces();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
