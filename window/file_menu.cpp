// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/file_menu.h"

#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "import/import_files.h"
#include "lettering/glyph_coverage.h"
#include "stepping/platform_services.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Puts the File menu's ways of bringing studies and cards into the window on one object. Paths
// chosen in the open dialog or dropped on a watched widget end as byte strings in the `open_`
// callback. An import runs on a detached thread that calls back to the event thread for font
// questions, then posts its summary there for `Done`. Both file dialogs share `lastFolder_`, so a
// folder picked in one is where the other starts. `AddItems` creates the action that `Import`
// switches off and `Done` switches on again.
constexpr char kStudySuffix[] = ".qna";
constexpr char kImportTitle[] = "IMPORT:";

// Gives the name in the encoding the file system uses, which can differ from UTF-8.
// `ShowLibraryFolder` goes the other way with `decodeName`.
std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// The window becomes the QObject parent and so deletes this menu. `platform` is kept by reference
// and must outlive every call made here.
FileMenu::FileMenu(QWidget* window, fs::path libraryFolder, PlatformServices& platform, Open open,
                   Imported imported)
    : QObject(window),
      window_(window),
      libraryFolder_(std::move(libraryFolder)),
      platform_(platform),
      open_(std::move(open)),
      imported_(std::move(imported)),
      lastFolder_(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) {}

void FileMenu::AddItems(QMenu* menu) {
    QAction* open = menu->addAction(QStringLiteral("&Open\u2026"), this, &FileMenu::ChooseStudy);
    open->setObjectName(QStringLiteral("Open"));
    open->setShortcut(QKeySequence::Open);
    menu->addAction(QStringLiteral("Open &Library Folder"), this, &FileMenu::ShowLibraryFolder)
        ->setObjectName(QStringLiteral("OpenLibraryFolder"));
    import_ =
        menu->addAction(QStringLiteral("&Import\u2026"), this, &FileMenu::ChooseFilesToImport);
    import_->setObjectName(QStringLiteral("Import"));
}

void FileMenu::ChooseFilesToImport() {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        window_, QStringLiteral("Import Cards from Other Programs"), lastFolder_,
        QStringLiteral("Cards of other programs (*.kvtml *.apkg *.colpkg *.anki2 *.anki21 "
                       "*.cards *.csv *.tsv *.txt);;All files (*)"));
    // A cancelled dialog returns an empty list; `lastFolder_` then stays as it was.
    if (chosen.isEmpty()) {
        return;
    }
    lastFolder_ = QFileInfo(chosen.front()).absolutePath();
    std::vector<fs::path> files;
    for (const QString& file : chosen) {
        files.emplace_back(PathBytes(file));
    }
    Import(files);
}

void FileMenu::Import(const std::vector<fs::path>& files) {
    // Null until `AddItems` has run, so `Import` also works without a menu. Disabling the item
    // holds back only the menu, not a direct call to `Import`.
    if (import_) {
        import_->setEnabled(false);
    }
    ImportOptions options;
    options.libraryFolder = libraryFolder_;
    // Fonts are asked on the event thread, where the window lays out its
    // text; the import waits for each answer, once a character.
    options.drawable = [](char32_t c) {
        bool drawn = true;
        // `drawn` can be captured by reference because the blocking call returns only after the
        // lambda has run. Qt deadlocks if such a call is made from the receiver's own thread, so
        // `drawable` must be called off the event thread, and the event thread must never wait for
        // the import to end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [c, &drawn] {
                drawn = HowDrawn(c, TextAreaFont()).drawn != CharacterDrawing::Drawn::AsBox;
            },
            Qt::BlockingQueuedConnection);
        return drawn;
    };
    // The summary comes back to the event thread through the application
    // object, which outlives every window; the menu may be gone by then.
    const QPointer<FileMenu> menu(this);
    // `files` and `options` are copied, since the caller's vector may be gone long before the
    // detached thread finishes.
    std::thread([files, options, menu] {
        std::string summary = SummaryText(ImportFiles(files, options));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [menu, summary = std::move(summary)] {
                // Tested on the event thread, where widgets and their children are deleted, so the
                // menu cannot vanish between this test and the call.
                if (menu) {
                    menu->Done(summary);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

// The item is enabled and `imported_` called before the message, so the window is already up to
// date if the box holds up the return from this method.
void FileMenu::Done(const std::string& summary) {
    if (import_) {
        import_->setEnabled(true);
    }
    if (imported_) {
        imported_();
    }
    platform_.ShowMessage(summary, kImportTitle);
}

void FileMenu::ChooseStudy() {
    // The desktop's own dialog where it has one (through its portal or
    // platform theme), Qt's otherwise.
    const QString chosen = QFileDialog::getOpenFileName(
        window_, QStringLiteral("Open a Study"), lastFolder_,
        QStringLiteral("Larkspan studies (*%1)").arg(QLatin1String(kStudySuffix)));
    if (chosen.isEmpty()) {
        return;
    }
    lastFolder_ = QFileInfo(chosen).absolutePath();
    open_({PathBytes(chosen)});
}

void FileMenu::ShowLibraryFolder() {
    const QString folder = QFile::decodeName(QByteArray::fromStdString(libraryFolder_.native()));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        platform_.ShowMessage("Larkspan cannot show the library folder, \"" +
                                  libraryFolder_.string() +
                                  "\": no file manager is set up to open folders.",
                              "");
    }
}

// Keeps the order of the drag, and any duplicates. The suffix matches in any case, so a local
// `Deck.QNA` counts; a web address ending in `.qna` does not.
std::vector<std::string> FileMenu::StudiesIn(const QMimeData& dragged) {
    std::vector<std::string> studies;
    for (const QUrl& url : dragged.urls()) {
        const QString file = url.toLocalFile();
        if (url.isLocalFile() && file.endsWith(QLatin1String(kStudySuffix), Qt::CaseInsensitive)) {
            studies.push_back(PathBytes(file));
        }
    }
    return studies;
}

void FileMenu::TakeDrops() {
    // A drop goes to the control under the pointer that takes drops, such
    // as the text area's viewport, and not on to the window behind it.
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
    // Reaches nested children too, but only those that exist now: a control made later gets no
    // filter, so call this once the window is built.
    for (QWidget* control : window_->findChildren<QWidget*>()) {
        control->installEventFilter(this);
    }
}

bool FileMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // `QDragEnterEvent` derives from `QDragMoveEvent`, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData() && !StudiesIn(*drag->mimeData()).empty()) {
                drag->acceptProposedAction();
                // Returning true keeps the event from the control itself. Drags without a study
                // fall through, leaving a text area, say, its usual handling.
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (const std::vector<std::string> studies =
                    drop->mimeData() ? StudiesIn(*drop->mimeData()) : std::vector<std::string>{};
                !studies.empty()) {
                drop->acceptProposedAction();
                // Opened once the drop is over: the opening may show a box,
                // which must not hold up the desktop's drag.
                QMetaObject::invokeMethod(
                    this, [this, studies] { open_(studies); }, Qt::QueuedConnection);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace larkspan
