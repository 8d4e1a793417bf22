// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

class QMenu;
class QMimeData;
class QWidget;

namespace larkspan {

class PlatformServices;

// The ways to open a study from wherever it lies besides the command line:
// File > Open… with the desktop's file dialog and a study dropped onto the
// window; and File > Open Library Folder, which shows the library in the
// file manager. Each hands the files to `open`, the window's one opening of
// studies named from outside the Studies list.
class FileMenu : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const std::vector<std::string>& studies)>;

    FileMenu(QWidget* window, std::filesystem::path libraryFolder, PlatformServices& platform,
             Open open);

    // Adds Open… and Open Library Folder to `menu`.
    void AddItems(QMenu* menu);

    // Studies dropped anywhere on the window open; the window and every
    // control in it take them.
    void TakeDrops();

    // The study files among what is dragged: local files named *.qna.
    static std::vector<std::string> StudiesIn(const QMimeData& dragged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseStudy();
    void ShowLibraryFolder();

    QWidget* window_;
    const std::filesystem::path libraryFolder_;
    PlatformServices& platform_;
    Open open_;
    // Where the file dialog opens: the folder last opened from, at first
    // the user's documents.
    QString lastFolder_;
};

}  // namespace larkspan
