// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "bench/inputs.h"

#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace larkspan {

namespace fs = std::filesystem;

void WriteStudy(const fs::path& path, long lines) {
    std::string text = "BENCH STUDY:\r\n";
    text.reserve(static_cast<std::size_t>(lines) * 42);
    static const char* const kWords[] = {"caf\xC3\xA9",
                                         "stra\xC3\x9F"
                                         "e",
                                         "na\xC3\xAFve", "10\xE2\x80\xA6", "\xC3\xA9t\xC3\xA9"};
    for (long i = 0; i < lines; ++i) {
        if (i % 2 == 0) {
            text += "Q-what, in this study, is question number " + std::to_string(i);
        } else {
            text += "A-it is the answer numbered " + std::to_string(i) + " of them";
        }
        if (i % 10 == 3) {
            text += ' ';
            text += kWords[(i / 10) % 5];
        }
        text += "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
}

void WriteCheckStudy(const fs::path& path, long lines, StudyText kind) {
    // "é", "à", "è" and "ç" in UTF-8 and in Windows-1252.
    const bool utf8 = kind == StudyText::AccentedUtf8;
    const std::string e = utf8 ? "\xC3\xA9" : "\xE9";
    const std::string a = utf8 ? "\xC3\xA0" : "\xE0";
    const std::string c = utf8 ? "\xC3\xA7" : "\xE7";
    std::string text = "BENCH STUDY:\r\n";
    text.reserve(static_cast<std::size_t>(lines) * 48);
    for (long i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        if (kind == StudyText::Ascii) {
            text += i % 2 == 0 ? "Q-what, in this study, is question number " + n
                               : "A-it is the answer numbered " + n + " of them";
        } else {
            text += i % 2 == 0 ? "Q-quelle est la r" + e + "ponse " + a + " la question " + n
                               : "A-la r" + e + "ponse num" + e + "ro " + n + ", " + c + "a va";
        }
        text += "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
}

void MakeLibraryWithMissingPictures(const fs::path& library, int studies, int pictures) {
    fs::remove_all(library);
    fs::create_directories(library / "pictures");
    for (int i = 0; i < pictures; ++i) {
        std::ofstream(library / "pictures" / ("photo-" + std::to_string(i) + ".jpg"));
    }
    for (int i = 0; i < studies; ++i) {
        std::ofstream(library / ("study-" + std::to_string(100000 + i) + ".qna"), std::ios::binary)
            << "STUDY " << i << ":\r\nQ-question\r\nP-pictures/missing-" << i << ".jpg\r\n";
    }
}

void MakeProgramFolder(const fs::path& folder, long studyLines, int libraryFiles) {
    fs::remove_all(folder);
    fs::create_directories(folder / "QNA");
    WriteStudy(folder / "default.ini", studyLines);
    for (int i = 0; i < libraryFiles; ++i) {
        std::ofstream(folder / "QNA" / ("study-" + std::to_string(100000 + i) + ".qna"),
                      std::ios::binary)
            << "STUDY " << i << ":\r\nQ-question\r\nA-answer\r\n";
    }
}

void MakePhoto(const fs::path& path, int width, int height) {
    if (fs::exists(path)) {
        return;
    }
    QImage image(width, height, QImage::Format_RGB32);
    std::minstd_rand random(42);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            const int r = int(120 + 90 * std::sin(6 * u + 2 * v)) + grain(random);
            const int g = int(140 + 80 * std::cos(5 * v - 3 * u)) + grain(random);
            const int b = int(110 + 100 * std::sin(9 * u * v + 1)) + grain(random);
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.setPen(QPen(Qt::black, 6));
        painter.drawEllipse(QPointF((i * 977) % width, (i * 613) % height), 150 + i * 7,
                            90 + i * 5);
    }
    painter.end();
    QImageWriter writer(QString::fromStdString(path.string()), "jpg");
    writer.setQuality(90);
    writer.write(image);
}

}  // namespace larkspan
