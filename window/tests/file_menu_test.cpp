// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// File > Open…, File > Open Library Folder, a study dropped onto the
// window, and Help > User Guide.

#include "window/file_menu.h"

#include <algorithm>
#include <set>

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QUrl>

#include "testing/row_name.h"
#include "window/tests/window_fixture.h"
#include "window/user_guide.h"

namespace larkspan {

namespace {

namespace fs = std::filesystem;
using namespace form1_layout;

// Drives the File menu, drag and drop and the user guide through the real window, and judges them
// by what ends up on disk and on screen. Most tests open an old study, act, and then compare
// default.ini in the program folder, where the current study is kept, with the old text or with
// kStudy. Dialogs, message boxes and imports run inside event loops or on another thread, so
// whatever answers them has to be in place before the action starts or the loop runs.
constexpr char kStudy[] = "ELSEWHERE:\nQ-from elsewhere\n";

// What File > Open's dialog offered, read off the dialog as it opened.
struct OfferedDialog {
    QStringList filters;
    QString folder;
};

// Adds a second folder and a way to answer the file dialog to the window fixture; the drop tests
// build on it too.
class FileMenuTest : public WindowTest {
protected:
    // Chooses File > Open… and, in its dialog, `choose`, or cancels when it
    // is empty.
    OfferedDialog OpenWithTheDialog(const fs::path& choose) {
        OfferedDialog offered;
        // Queued before the trigger, because trigger() returns only when the modal dialog has
        // closed; the zero timer fires inside the dialog's own event loop. For the same reason the
        // references it captures are still alive when it runs.
        QTimer::singleShot(0, form.get(), [&offered, &choose] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failed assertion here leaves only the lambda, so the caller then gets an empty
            // OfferedDialog.
            ASSERT_NE(dialog, nullptr);
            offered.filters = dialog->nameFilters();
            offered.folder = dialog->directory().absolutePath();
            if (choose.empty()) {
                dialog->reject();
            } else {
                dialog->selectFile(QString::fromStdString(choose.string()));
                // accept() is a protected slot of QFileDialog, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        Find<QAction>("Open")->trigger();
        return offered;
    }

    // Apart from the program folder, so a study opened from here is not one the library already
    // lists.
    TempFolder elsewhere;
};

TEST_F(FileMenuTest, OpenOffersStudiesAndOpensTheChosenOneAsTheCommandLineDoes) {
    Open("OLD:\r\nQ-old\r\n");
    EXPECT_EQ(Find<QAction>("Open")->shortcut(), QKeySequence(QKeySequence::Open));
    const fs::path study = WriteFileIn(elsewhere, "elsewhere.qna", kStudy);

    const OfferedDialog offered = OpenWithTheDialog(study);
    EXPECT_EQ(offered.filters, QStringList{"Larkspan studies (*.qna)"});
    // The whole contents are compared: kStudy ends its lines with a bare \n, which has to arrive
    // unchanged.
    EXPECT_EQ(ReadFile(program / "default.ini"), kStudy);
    EXPECT_EQ(Find<QLabel>(kTitle)->text(), "ELSEWHERE:");
    // No line has been stepped to yet; the title line would be 0.
    EXPECT_EQ(form->State().TxtCurrentListIndex, -1);
}

TEST_F(FileMenuTest, OpenStartsInTheFolderOpenedFromLast) {
    Open("OLD:\r\nQ-old\r\n");
    const fs::path study = WriteFileIn(elsewhere, "elsewhere.qna", kStudy);
    OpenWithTheDialog(study);
    // An empty path takes the reject branch, as only the folder the dialog starts in matters this
    // time.
    const OfferedDialog again = OpenWithTheDialog({});
    // Paths are compared as text, so links in the temporary folder's path are resolved first.
    EXPECT_EQ(again.folder.toStdString(), fs::canonical(elsewhere.path()).string());
}

TEST_F(FileMenuTest, ACancelledDialogChangesNothing) {
    Open("OLD:\r\nQ-old\r\n");
    OpenWithTheDialog({});
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\r\nQ-old\r\n");
    EXPECT_EQ(Find<QLabel>(kTitle)->text(), "OLD:");
}

// File > Import… brings cards in as larkspan-import does, on a thread of
// its own, and the Studies list then shows what it wrote.
TEST_F(FileMenuTest, ImportWritesTheStudyListsItAndSaysWhatItWrote) {
    Open("OLD:\r\nQ-old\r\n");
    const fs::path cards =
        WriteFileIn(elsewhere, "capitals.csv", "question,answer\nFrance,Paris\nJapan,Tokyo\n");
    // Must exist before the event loop runs again, since the box appears only when the import
    // thread is done.
    BoxCloser closer;
    form->findChild<FileMenu*>()->Import({cards});
    // Import returns before its work is finished. The wait is asserted because front() on an empty
    // list is undefined.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, 30000));
    EXPECT_EQ(closer.boxes.front().title, "IMPORT:");
    // The file has three lines, but the first is the header, which leaves two cards.
    EXPECT_TRUE(closer.boxes.front().text.contains("2 cards"))
        << closer.boxes.front().text.toStdString();
    const std::vector<std::string>& listed = form->State().File1.names;
    EXPECT_NE(std::find(listed.begin(), listed.end(), "capitals.qna"), listed.end());
    EXPECT_TRUE(fs::exists(program / "QNA" / "capitals.qna"));
    // The current study is left as it was.
    EXPECT_EQ(ReadFile(program / "default.ini"), "OLD:\r\nQ-old\r\n");
    // The action can be chosen again once the import has reported.
    EXPECT_TRUE(Find<QAction>("Import")->isEnabled());
}

TEST_F(FileMenuTest, AnImportThatCannotReadItsFileSaysSoAndWritesNothing) {
    Open("OLD:\r\nQ-old\r\n");
    const fs::path notCards = WriteFileIn(elsewhere, "photo.apkg", "not a zip at all");
    BoxCloser closer;
    // Taken before the import, so that a file left behind by the failed run would show as a
    // difference.
    const std::set<std::string> before = NamesIn(program / "QNA");
    form->findChild<FileMenu*>()->Import({notCards});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closer.boxes.empty(); }, 30000));
    EXPECT_TRUE(closer.boxes.front().text.contains("photo.apkg"))
        << closer.boxes.front().text.toStdString();
    EXPECT_EQ(NamesIn(program / "QNA"), before);
}

// Receives what the program asks the desktop to open, in place of the file
// manager.
class FileManager : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole process and calls the slot by its name, which is why this
    // class needs Q_OBJECT and the moc include at the end.
    FileManager() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Show"); }
    // Without this, a later file link would be sent to an object that no longer exists.
    ~FileManager() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> shown;

public slots:
    void Show(const QUrl& url) { shown << url; }
};

TEST_F(FileMenuTest, OpenLibraryFolderShowsTheLibraryInTheFileManager) {
    Open("T\r\n");
    FileManager fileManager;
    Find<QAction>("OpenLibraryFolder")->trigger();
    EXPECT_EQ(fileManager.shown,
              QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString((program / "QNA").string()))});
}

// One drop: the files dragged, where they land, and whether the window takes them.
struct DropCase {
    const char* name;
    std::vector<std::string> files;  // in the folder elsewhere
    bool onTheTextArea = true;       // else onto the window's frame
    bool taken = true;
};

class DropTest : public FileMenuTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, AStudyDroppedOntoTheWindowOpens) {
    const DropCase& c = GetParam();
    Open("OLD:\r\nQ-old\r\n");
    QList<QUrl> urls;
    for (const std::string& name : c.files) {
        // Each file holds kStudy, photo.jpg too, so a refusal can rest only on the name.
        urls << QUrl::fromLocalFile(
            QString::fromStdString(WriteFileIn(elsewhere, name, kStudy).string()));
    }
    QMimeData dragged;
    dragged.setUrls(urls);
    // A QTextEdit is a scroll area, and its viewport is the widget that receives the drag events.
    QWidget* target = c.onTheTextArea ? Find<QTextEdit>(kTextArea)->viewport() : form.get();
    const QPoint middle = target->rect().center();

    QDragEnterEvent enter(middle, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), c.taken);
    // A refused drag never becomes a drop, so the drop is sent only where the enter event should
    // be accepted.
    if (c.taken) {
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    // Opened once the drop is over.
    BoxCloser closer;
    // Lets queued work run once. For a refused file the condition below holds at once, so a study
    // opened by mistake would otherwise go unseen.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !c.taken || ReadFile(program / "default.ini") == kStudy; }, 10000));
    EXPECT_EQ(ReadFile(program / "default.ini"), c.taken ? kStudy : "OLD:\r\nQ-old\r\n");
    // Two files that are taken give one box, naming the rest; one file, or a refused one, gives
    // none.
    EXPECT_EQ(closer.boxes.size(), c.files.size() > 1 && c.taken ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DropTest,
    ::testing::Values(DropCase{"onto_the_text_area", {"elsewhere.qna"}, true, true},
                      DropCase{
                          "onto_the_window_around_the_controls", {"elsewhere.qna"}, false, true},
                      DropCase{"in_capitals", {"ELSEWHERE.QNA"}, true, true},
                      DropCase{"of_several_the_first_opens_and_the_rest_are_named",
                               {"elsewhere.qna", "other.qna"},
                               true,
                               true},
                      DropCase{"a_file_that_is_no_study_is_refused", {"photo.jpg"}, true, false}),
    RowName());

TEST_F(WindowTest, UserGuideShowsTheGuideWithItsPictureInAWindowOfItsOwn) {
    Open("T\r\n");
    Find<QAction>("UserGuide")->trigger();
    auto* guide = form->findChild<UserGuide*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_TRUE(guide->isWindow());
    EXPECT_TRUE(guide->toPlainText().contains(QStringLiteral("Writing a study")));

    QStringList pictures;
    // A picture has no block of its own type: it is a fragment whose character format is an image
    // format, so each fragment is looked at.
    for (QTextBlock block = guide->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isImageFormat()) {
                pictures << fragment.fragment().charFormat().toImageFormat().name();
            }
        }
    }
    ASSERT_EQ(pictures, QStringList{"docs/screenshot.png"});
    const QImage screenshot = guide->document()
                                  ->resource(QTextDocument::ImageResource, QUrl(pictures.front()))
                                  .value<QImage>();
    // A picture that failed to load would be a null image of size 0 by 0.
    EXPECT_EQ(screenshot.size(), QSize(551, 477));

    // Chosen again, the same window comes forward.
    Find<QAction>("UserGuide")->trigger();
    EXPECT_EQ(form->findChildren<UserGuide*>().size(), 1);
}

TEST_F(WindowTest, ALinkWithinTheGuideGoesToItsHeading) {
    Open("T\r\n");
    Find<QAction>("UserGuide")->trigger();
    auto* guide = form->findChild<UserGuide*>();
    ASSERT_NE(guide, nullptr);
    // Emitting the signal stands for a click on the link, without having to find its place on the
    // page.
    emit guide->anchorClicked(QUrl(QStringLiteral("#where-the-library-lives")));
    EXPECT_EQ(guide->textCursor().block().text(), "Where the library lives");
}

}  // namespace

}  // namespace larkspan

#include "file_menu_test.moc"
