// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/program_icon.h"

#include <algorithm>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace larkspan {

namespace {

TEST(ProgramIconTest, OffersEverySizeTheDesktopPicksFrom) {
    int argc = 1;
    char name[] = "program_icon_test";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);

    const QIcon icon = ProgramIcon();
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected = {{16, 16}, {22, 22}, {24, 24},   {32, 32},
                                   {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(sizes, expected);
    for (const QSize size : expected) {
        const QImage drawn = icon.pixmap(size).toImage();
        EXPECT_EQ(drawn.size(), size);
        // Drawn, not blank: the card fills the middle.
        EXPECT_EQ(drawn.pixelColor(size.width() / 2, size.height() / 2).alpha(), 255);
    }
}

}  // namespace

}  // namespace larkspan
