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

class QAction;
class QMenu;
class QMimeData;
class QWidget;

namespace larkspan {

class PlatformServices;

// The ways to open a study from wherever it lies besides the command line:
// File > Open… with the desktop's file dialog and a study dropped onto the
// window; and File > Open Library Folder, which shows the library in the
// file manager. Each hands the files to `open`, the window's one opening of
// studies named from outside the Studies list. File > Import… brings other
// programs' cards into the library, as larkspan-import does, and then
// calls `imported`.
class FileMenu : public QObject {
    Q_OBJECT
public:
    using Open = std::function<void(const std::vector<std::string>& studies)>;
    using Imported = std::function<void()>;

    FileMenu(QWidget* window, std::filesystem::path libraryFolder, PlatformServices& platform,
             Open open, Imported imported = {});

    // Adds Open…, Open Library Folder and Import… to `menu`.
    void AddItems(QMenu* menu);

    // Imports `files` into the library on a thread of its own, an import
    // of a large package taking a while; when it is done, says in a box
    // what was written and what was left out, and calls `imported`. What
    // Import… does with the files chosen in its dialog.
    void Import(const std::vector<std::filesystem::path>& files);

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
    void ChooseFilesToImport();
    // Back on the event thread with what the import did.
    void Done(const std::string& summary);

    QWidget* window_;
    const std::filesystem::path libraryFolder_;
    PlatformServices& platform_;
    Open open_;
    Imported imported_;
    QAction* import_ = nullptr;  // off while an import runs
    // Where the file dialog opens: the folder last opened from, at first
    // the user's documents.
    QString lastFolder_;
};

}  // namespace larkspan
