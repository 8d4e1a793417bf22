// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleBridgePlugin>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "voice/speech_service.h"
#include "voice/tests/fake_speech_engine.h"
#include "window/controls.h"
#include "window/form1_layout.h"
#include "window/tests/accessibility_fixture.h"

namespace larkspan {

std::vector<Told>* recording = nullptr;

}  // namespace larkspan

namespace {

// Qt hands every accessibility event to its bridges, the way the AT-SPI
// bridge passes them to a screen reader, and it does so even while no
// assistive technology listens, as on the offscreen platform. This bridge
// is built into the test program and only writes the events down.
class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
        if (!larkspan::recording) {
            return;
        }
        QString name;
        if (event->type() == QAccessible::ObjectShow) {
            if (QAccessibleInterface* shown = event->accessibleInterface()) {
                name = shown->text(QAccessible::Name);
            }
        }
        larkspan::recording->push_back({event->object(), event->child(), event->type(), name});
    }
};

class RecordingBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "recording_bridge.json")
public:
    // Qt asks once and keeps the bridge to the end without deleting it (no
    // one calls QAccessible::cleanup), so the plugin, which lives as long,
    // holds it.
    QAccessibleBridge* create(const QString&) override { return &bridge_; }

private:
    RecordingBridge bridge_;
};

}  // namespace

Q_IMPORT_PLUGIN(RecordingBridgePlugin)

namespace larkspan {

namespace {

using namespace form1_layout;

// Everything of a control that a screen reader can read.
struct Reading {
    QString name;
    QString description;
    QAccessible::Role role;
    QAccessible::State state;

    friend bool operator==(const Reading&, const Reading&) = default;
};

Reading Read(const QWidget* widget) {
    QAccessibleInterface* control = Accessible(widget);
    return {control->text(QAccessible::Name), control->text(QAccessible::Description),
            control->role(), control->state()};
}

struct NameCase {
    const char* name;
    form1_layout::Control control;
    const char* spoken;
    const char* description;
};

class ControlNameTest : public AccessibilityTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ControlNameTest, IsReadAsDesigned) {
    const NameCase& c = GetParam();
    Open("T\r\nQ-q\r\n");
    EXPECT_EQ(SpokenName(Find(c.control)), c.spoken);
    EXPECT_EQ(Accessible(Find(c.control))->text(QAccessible::Description), c.description);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlNameTest,
    ::testing::Values(NameCase{"text_area_is_the_current_card", kTextArea, "Current card", "T"},
                      NameCase{"library_list_says_how_a_study_loads", kLibraryList, "Studies",
                               "Enter or a double click on a study loads it"},
                      // Without its label the list is read as its entry, "8".
                      NameCase{"speed_list_says_what_its_entries_count", kSpeedList,
                               "Auto-play interval", "Seconds between automatic steps"},
                      NameCase{"back_button_is_read_in_words_not_symbols", kStepBack, "Step back",
                               ""},
                      NameCase{"picture_area_before_any_picture_says_none_is_there", kPicture,
                               "Picture not available", "A click shows the next line"},
                      NameCase{"lights_before_auto_play_say_it_is_stopped", kStoppedLight,
                               "Auto-play: stopped", ""}),
    RowName());

TEST_F(AccessibilityTest, EveryControlHasANameThatCanBeSaidInWords) {
    Open("T\r\nQ-q\r\n");
    const QRegularExpression letter(QStringLiteral("\\p{L}"));
    const QWidget* client = form->centralWidget();
    int controls = 0;
    for (const QWidget* widget : client->findChildren<QWidget*>()) {
        const QWidget* parent = widget->parentWidget();
        // The window's own controls; not the parts Qt builds them from.
        if (parent != client && !(parent && parent->objectName().startsWith("Frame"))) {
            continue;
        }
        ++controls;
        EXPECT_TRUE(SpokenName(widget).contains(letter))
            << widget->objectName().toStdString() << ": \"" << SpokenName(widget).toStdString()
            << "\"";
    }
    EXPECT_EQ(controls, 16);
    const auto* speed = Find<QComboBox>(kSpeedList);
    EXPECT_NE(SpokenName(speed), speed->currentText());
}

TEST_F(AccessibilityTest, TheLightsAreOneStatusThatFollowsStartAndStop) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    EXPECT_EQ(ShownLights(), QStringList());  // no light shows before the first Start

    Click(kStart);
    EXPECT_EQ(ShownLights(), QStringList({"Auto-play: running"}));
    EXPECT_EQ(SpokenName(Find(kStoppedLight)),
              "Auto-play: running");  // the hidden one says the same
    EXPECT_TRUE(NameToldAbout(kRunningLight));

    told.clear();
    Click(kStopPause);
    EXPECT_EQ(ShownLights(), QStringList({"Auto-play: stopped"}));
    EXPECT_EQ(SpokenName(Find(kRunningLight)), "Auto-play: stopped");
    EXPECT_TRUE(NameToldAbout(kStoppedLight));
    EXPECT_EQ(ToldAbout(kStoppedLight).back(), QAccessible::ObjectShow);  // named before it shows

    told.clear();
    Click(kStopPause);  // stopping again changes nothing, and tells nothing
    EXPECT_TRUE(ToldAbout(kRunningLight).empty());
    EXPECT_TRUE(ToldAbout(kStoppedLight).empty());

    Click(kStart);
    EXPECT_EQ(ShownLights(), QStringList({"Auto-play: running"}));
}

// A screen reader keeps the states it first read of an object and follows
// only its showing from Qt's events, so a light it first read hidden would
// stay hidden to its review of the window.
TEST_F(AccessibilityTest, ALightThatComesIntoViewIsANewObjectToAScreenReader) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    const QAccessible::Id hiddenRed = QAccessible::uniqueId(Accessible(Find(kStoppedLight)));
    const QAccessible::Id hiddenGreen = QAccessible::uniqueId(Accessible(Find(kRunningLight)));
    Click(kStart);
    EXPECT_NE(QAccessible::uniqueId(Accessible(Find(kRunningLight))), hiddenGreen);
    Click(kStopPause);
    EXPECT_NE(QAccessible::uniqueId(Accessible(Find(kStoppedLight))), hiddenRed);
    EXPECT_EQ(ShownLights(), QStringList({"Auto-play: stopped"}));
    EXPECT_EQ(Accessible(Find(kStoppedLight))->role(), QAccessible::Graphic);
}

TEST_F(AccessibilityTest, TheBlinkTellsNothing) {
    Open("T\r\nQ-q\r\nA-a\r\n");
    Click(kStart);  // at "8", the next step is eight ticks away
    const Reading green = Read(Find(kRunningLight));
    const Reading red = Read(Find(kStoppedLight));
    told.clear();

    for (int tick = 0; tick < 4; ++tick) {
        const int left = Find(kRunningLight)->x();
        Tick();
        ASSERT_NE(Find(kRunningLight)->x(), left);  // it did blink
        EXPECT_EQ(ShownLights(), QStringList({"Auto-play: running"})) << tick;
        EXPECT_TRUE(Read(Find(kRunningLight)) == green) << tick;
        EXPECT_TRUE(Read(Find(kStoppedLight)) == red) << tick;
    }
    EXPECT_TRUE(ToldAbout(kRunningLight).empty());
    EXPECT_TRUE(ToldAbout(kStoppedLight).empty());
    // Nor is any name or description told again: the window is drawn at every tick.
    for (const Told& t : told) {
        EXPECT_NE(t.event, QAccessible::NameChanged) << t.about->objectName().toStdString();
        EXPECT_NE(t.event, QAccessible::DescriptionChanged) << t.about->objectName().toStdString();
    }

    EXPECT_TRUE(Announced().isEmpty());

    Click(kStopPause);  // a real change is told, so the silence above means something
    EXPECT_TRUE(NameToldAbout(kRunningLight));
    EXPECT_EQ(Announced(), QStringList{"Auto-play stopped"});
}

struct PictureCase {
    const char* name;
    // Picture lines in study order, files in the program folder; a name
    // starting with "missing" has no file.
    std::vector<std::string> pictures;
    const char* spoken;
    bool toldAtTheLast;  // the last step onto a picture tells a new name
};

class PictureNameTest : public AccessibilityTest,
                        public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureNameTest, FollowsThePictureShown) {
    const PictureCase& c = GetParam();
    std::string study = "T\r\n";
    for (const std::string& picture : c.pictures) {
        const std::filesystem::path path = program / picture;
        if (!picture.starts_with("missing")) {
            WriteFile(path, GradientPng(60, 40, false, false));
        }
        study += "P-" + path.string() + "\r\n";
    }
    Open(study);
    Click(kStep);  // the title line
    for (std::size_t step = 0; step < c.pictures.size(); ++step) {
        told.clear();
        Click(kStep);
    }
    ASSERT_FALSE(Accessible(Find(kPicture))->state().invisible);
    EXPECT_EQ(SpokenName(Find(kPicture)), c.spoken);
    EXPECT_EQ(NameToldAbout(kPicture), c.toldAtTheLast);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureNameTest,
    ::testing::Values(PictureCase{"a_picture_shown_is_named_after_its_file",
                                  {"heart.png"},
                                  "Picture: heart.png",
                                  true},
                      PictureCase{"a_picture_that_cannot_be_read_is_said_to_be_not_available",
                                  {"missing.jpg"},
                                  "Picture not available",
                                  false},
                      PictureCase{"the_next_picture_tells_its_own_name",
                                  {"heart.png", "lungs.png"},
                                  "Picture: lungs.png",
                                  true},
                      // The picture before stays on screen, and so does its name.
                      PictureCase{"a_missing_picture_after_one_shown_keeps_the_shown_ones_name",
                                  {"heart.png", "missing.jpg"},
                                  "Picture: heart.png",
                                  false}),
    RowName());

// What lies behind the text area, or behind a picture, is hidden to a
// screen reader as it is to the eye, though Qt shows the widget.
struct CoverCase {
    const char* name;
    const char* study;  // "heart.png" in the library holds a picture
    int steps;
    bool seeThroughPicture;
    bool noticeShown;
    bool pictureAreaShown;
};

class CoverTest : public AccessibilityTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(CoverTest, WhatLiesBehindIsHidden) {
    const CoverCase& c = GetParam();
    WriteFile(program / "QNA" / "heart.png", GradientPng(60, 40, c.seeThroughPicture, false));
    Open(c.study);
    for (int step = 0; step < c.steps; ++step) {
        Click(kStep);
    }
    EXPECT_EQ(Shown(Find(kNoPictureNotice)), c.noticeShown);
    EXPECT_EQ(Shown(Find(kPicture)), c.pictureAreaShown);
    EXPECT_TRUE(Find(kNoPictureNotice)->isVisible());  // drawn as ever
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoverTest,
    ::testing::Values(CoverCase{"the_text_area_covers_the_notice_and_the_picture_area",
                                "T\r\nQ-q\r\n", 2, false, false, false},
                      CoverCase{"a_picture_that_cannot_be_shown_leaves_the_notice_in_view",
                                "T\r\nP-missing.png\r\n", 2, false, true, true},
                      CoverCase{"a_picture_covers_the_notice", "T\r\nP-heart.png\r\n", 2, false,
                                false, true},
                      CoverCase{"a_see_through_picture_leaves_the_notice_in_view",
                                "T\r\nP-heart.png\r\n", 2, true, true, true},
                      CoverCase{"the_next_card_covers_the_notice_again",
                                "T\r\nP-missing.png\r\nQ-q\r\n", 3, false, false, false}),
    RowName());

TEST_F(AccessibilityTest, TheNoticeUncoveredIsToldShown) {
    Open("T\r\nP-missing.png\r\nQ-q\r\n");
    Click(kStep);
    told.clear();
    Click(kStep);  // onto the picture that cannot be shown
    ASSERT_TRUE(Shown(Find(kNoPictureNotice)));
    EXPECT_EQ(ToldAbout(kNoPictureNotice), std::vector{QAccessible::ObjectShow});
    told.clear();
    Click(kStep);
    EXPECT_EQ(ToldAbout(kNoPictureNotice), std::vector{QAccessible::ObjectHide});
}

struct IntervalCase {
    const char* name;
    const char* entry;
    const char* value;
};

class SpeedValueTest : public AccessibilityTest,
                       public ::testing::WithParamInterface<IntervalCase> {};

// Orca reads a combo box's value from the text of one without children.
TEST_P(SpeedValueTest, TheSpeedListGivesItsEntryWithItsUnit) {
    const IntervalCase& c = GetParam();
    Open("T\r\nQ-q\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    speed->setCurrentIndex(speed->findText(c.entry));
    QAccessibleInterface* list = Accessible(speed);
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->childCount(), 0);
    ASSERT_NE(list->textInterface(), nullptr);
    QAccessibleTextInterface* text = list->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), c.value);
    EXPECT_EQ(list->text(QAccessible::Value), c.value);
    EXPECT_EQ(list->text(QAccessible::Name), "Auto-play interval");
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedValueTest,
                         ::testing::Values(IntervalCase{"eight_seconds", "8", "8 seconds"},
                                           IntervalCase{"one_second_is_one", "1", "1 second"},
                                           IntervalCase{"a_minute", "60", "60 seconds"}),
                         RowName());

TEST_F(AccessibilityTest, TheSpeedListOpensByItsAction) {
    Open("T\r\nQ-q\r\n");
    auto* speed = Find<QComboBox>(kSpeedList);
    QAccessibleActionInterface* actions = Accessible(speed)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_FALSE(Accessible(speed)->state().expanded);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(speed->view()->isVisible());
    EXPECT_TRUE(Accessible(speed)->state().expanded);
    speed->hidePopup();
}

TEST_F(AccessibilityTest, ANameHasTheFocusOnlyWhileTheListHasIt) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setFocus();
    library->setCurrentRow(1);
    QAccessibleInterface* math = Accessible(library)->child(1);
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->role(), QAccessible::ListItem);
    EXPECT_EQ(math->text(QAccessible::Name), "math.qna");
    EXPECT_TRUE(math->state().focused);
    EXPECT_EQ(Accessible(library)->focusChild(), math);
    EXPECT_FALSE(Accessible(library)->child(0)->state().focused);

    Find(kStep)->setFocus();
    EXPECT_FALSE(math->state().focused);
    EXPECT_TRUE(math->state().selected);
    EXPECT_EQ(Accessible(library)->focusChild(), nullptr);
}

// Qt tells only of the list, until the name with the focus changes, and
// tells of the list last: a screen reader takes the last for the focus.
TEST_F(AccessibilityTest, TheFocusEnteringTheListTellsWhichNameHasItAfterTheList) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setCurrentRow(1);
    told.clear();
    library->setFocus();
    const auto lastFocus = [&] {
        const auto focus = std::find_if(told.rbegin(), told.rend(), [](const Told& t) {
            return t.event == QAccessible::Focus;
        });
        return focus == told.rend() ? std::pair<const QObject*, int>{nullptr, -2}
                                    : std::pair{focus->about, focus->child};
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastFocus().second == 1; }, 5000));
    EXPECT_EQ(lastFocus().first, library);
}

// The loaded study's place in the Studies list, where a screen reader finds
// it as the list gets the focus, and where Down goes on from.
enum class Before {
    Nothing,
    EditTheLibraryCopy,  // before the window opens
    ChooseHistory,
    ChooseAStudyThatHasGone,
    AddAStudyAndRefresh,
    OpenHistoryByItsName,
    OpenAStudyFromOutside,
};

struct CurrentCase {
    const char* name;
    bool
        currentIsMath;  // default.ini holds the bytes of QNA/math.qna; otherwise a study of its own
    Before before;
    const char* current;  // the list's current name; empty for none
};

class CurrentStudyTest : public AccessibilityTest,
                         public ::testing::WithParamInterface<CurrentCase> {};

TEST_P(CurrentStudyTest, TheStudiesListKeepsTheLoadedStudyCurrent) {
    const CurrentCase& c = GetParam();
    const std::string math = ReadFile(program / "QNA" / "math.qna");
    if (c.before == Before::EditTheLibraryCopy) {
        WriteFile(program / "QNA" / "math.qna", math + "A-4\r\n");
    }
    Open(c.currentIsMath ? math : "T\r\nQ-q\r\n");
    auto* library = Find<StudyList>(kLibraryList);
    BoxCloser closer;
    switch (c.before) {
        case Before::Nothing:
        case Before::EditTheLibraryCopy:
            break;
        case Before::ChooseHistory:
            library->Choose(0);
            break;
        case Before::ChooseAStudyThatHasGone:
            std::filesystem::remove(program / "QNA" / "history.qna");
            library->Choose(0);
            ASSERT_EQ(closer.boxes.size(), 1U);
            break;
        case Before::AddAStudyAndRefresh:
            WriteFile(program / "QNA" / "added.qna", "ADDED:\r\n");
            Click(kRefresh);
            ASSERT_EQ(library->count(), 3);
            break;
        case Before::OpenHistoryByItsName:
            form->OpenStudies({(program / "QNA" / "history.qna").string()});
            break;
        case Before::OpenAStudyFromOutside:
            // Not beside the program, which would move it into the library.
            std::filesystem::create_directory(program / "elsewhere");
            WriteFile(program / "elsewhere" / "elsewhere.qna", "ELSEWHERE:\r\nQ-q\r\n");
            form->OpenStudies({(program / "elsewhere" / "elsewhere.qna").string()});
            ASSERT_EQ(form->State().Label2, "ELSEWHERE:");
            break;
    }
    const QListWidgetItem* current = library->currentItem();
    EXPECT_EQ(current ? current->text() : QString(), c.current);
    EXPECT_EQ(form->State().File1.SelectedName(), c.current);
    EXPECT_EQ(current != nullptr && current->isSelected(), *c.current != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurrentStudyTest,
    ::testing::Values(CurrentCase{"at_start_the_library_study_the_current_one_was_copied_from",
                                  true, Before::Nothing, "math.qna"},
                      CurrentCase{"at_start_a_study_from_outside_the_library_is_none_of_its_names",
                                  false, Before::Nothing, ""},
                      CurrentCase{"a_library_study_edited_since_it_was_chosen_is_not_taken_for_it",
                                  true, Before::EditTheLibraryCopy, ""},
                      CurrentCase{"a_study_chosen_stays_current", false, Before::ChooseHistory,
                                  "history.qna"},
                      CurrentCase{"a_study_that_cannot_be_copied_leaves_the_loaded_one_current",
                                  true, Before::ChooseAStudyThatHasGone, "math.qna"},
                      CurrentCase{"a_refresh_keeps_the_current_study", true,
                                  Before::AddAStudyAndRefresh, "math.qna"},
                      CurrentCase{"a_library_study_opened_by_its_name_is_current", false,
                                  Before::OpenHistoryByItsName, "history.qna"},
                      CurrentCase{"a_study_opened_from_outside_the_library_is_none_of_its_names",
                                  true, Before::OpenAStudyFromOutside, ""}),
    RowName());

// Qt would make the first name current as the list gets the focus, and a
// screen reader would read it as the study loaded.
TEST_F(AccessibilityTest, WithoutAStudyOfTheListLoadedTheFocusMakesNoNameCurrent) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    told.clear();
    library->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(library->currentItem(), nullptr);
    EXPECT_TRUE(std::none_of(told.begin(), told.end(), [library](const Told& t) {
        return t.about == library && t.event == QAccessible::Focus && t.child >= 0;
    }));
    QTest::keyClick(library, Qt::Key_Down);
    ASSERT_NE(library->currentItem(), nullptr);
    EXPECT_EQ(library->currentItem()->text(), "history.qna");
}

TEST_F(AccessibilityTest, DownFromTheLoadedStudyGoesToTheNextName) {
    Open(ReadFile(program / "QNA" / "history.qna"));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setFocus();
    QTest::keyClick(library, Qt::Key_Down);
    ASSERT_NE(library->currentItem(), nullptr);
    EXPECT_EQ(library->currentItem()->text(), "math.qna");
}

// Heard whenever the window is: as it opens, and as a screen reader is
// asked where it is.
TEST_F(AccessibilityTest, TheWindowIsNamedAfterItsStudyWhileItsCaptionStaysAsDesigned) {
    const QString caption = QString::fromUtf8(form1_layout::kCaption);
    Open("ANATOMY\r\nQ-q\r\n");
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(Accessible(form.get())->text(QAccessible::Name), "ANATOMY - " + caption);

    told.clear();
    Find<StudyList>(kLibraryList)->Choose(1);
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(Accessible(form.get())->text(QAccessible::Name), "MATHEMATICS: - " + caption);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [this](const Told& t) {
        return t.about == form.get() && t.event == QAccessible::NameChanged;
    }));

    // A study without lines has no title, whatever the label still shows.
    WriteFile(program / "QNA" / "empty.qna", "");
    Click(kRefresh);
    Find<StudyList>(kLibraryList)->Choose(0);
    ASSERT_TRUE(form->State().List1.Empty());
    EXPECT_EQ(Accessible(form.get())->text(QAccessible::Name), caption);
}

TEST_F(AccessibilityTest, ANamesActionLoadsItsStudyAsADoubleClickDoes) {
    Open("T\r\nQ-q\r\n");
    auto* library = Find<QListWidget>(kLibraryList);
    QAccessibleActionInterface* math = Accessible(library)->child(1)->actionInterface();
    ASSERT_NE(math, nullptr);
    const QStringList actions = math->actionNames();
    ASSERT_EQ(actions, QStringList{QAccessibleActionInterface::pressAction()});
    EXPECT_EQ(math->localizedActionDescription(actions.first()), "Loads this study");
    EXPECT_TRUE(math->keyBindingsForAction(actions.first()).isEmpty());
    math->doAction(actions.first());
    EXPECT_EQ(form->State().Label2, "MATHEMATICS:");
    EXPECT_EQ(ReadFile(program / "default.ini"), ReadFile(program / "QNA" / "math.qna"));
}

TEST_F(AccessibilityTest, TheNamesFollowTheListAfterARefresh) {
    Open("T\r\nQ-q\r\n");
    auto* library = Find<QListWidget>(kLibraryList);
    ASSERT_EQ(Accessible(library)->child(0)->text(QAccessible::Name), "history.qna");
    WriteFile(program / "QNA" / "added.qna", "ADDED:\r\n");
    Click(kRefresh);
    EXPECT_EQ(Accessible(library)->childCount(), 3);
    EXPECT_EQ(Accessible(library)->child(0)->text(QAccessible::Name), "added.qna");
    EXPECT_EQ(Accessible(library)->child(2)->text(QAccessible::Name), "math.qna");
    EXPECT_EQ(Accessible(library)->child(3), nullptr);
}

// What a screen reader reads of an item: Qt 6.4 tells it neither that an
// item can be checked nor of a check menu item.
struct ItemCase {
    const char* name;
    const char* item;  // the action's object name
    QAccessible::Role role;
    bool checked;
};

class MenuItemTest : public AccessibilityTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(MenuItemTest, ACheckableItemSaysItIsOneAndItsMenuFindsIt) {
    const ItemCase& c = GetParam();
    Open("T\r\n");
    auto* item = form->findChild<QAction*>(c.item);
    ASSERT_NE(item, nullptr);
    QAccessibleInterface* read = Accessible(item);
    EXPECT_EQ(read->role(), c.role);
    EXPECT_EQ(read->state().checkable, c.role != QAccessible::MenuItem);
    EXPECT_EQ(read->state().checked, c.checked);
    // A screen reader drops an item whose menu does not know it as gone.
    QWidget* menu = item->associatedObjects().isEmpty()
                        ? nullptr
                        : qobject_cast<QWidget*>(item->associatedObjects().first());
    ASSERT_NE(menu, nullptr);
    const int index = static_cast<int>(menu->actions().indexOf(item));
    ASSERT_GE(index, 0);
    ASSERT_EQ(read->parent(), Accessible(menu));
    EXPECT_EQ(read->parent()->indexOfChild(read), index);
    EXPECT_EQ(read->parent()->child(index), read);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuItemTest,
    ::testing::Values(
        ItemCase{"read_aloud_is_a_check_box", "ReadAloud", QAccessible::CheckBox, false},
        ItemCase{"review_due_cards_is_a_check_box", "ReviewDueCards", QAccessible::CheckBox, false},
        ItemCase{"a_retention_is_a_radio_button_of_its_group", "Retention90",
                 QAccessible::RadioButton, true},
        ItemCase{"another_retention_is_one_unchecked", "Retention80", QAccessible::RadioButton,
                 false},
        ItemCase{"a_rate_is_a_radio_button_of_its_group", "Normal", QAccessible::RadioButton, true},
        ItemCase{"exit_is_a_plain_item", "Exit", QAccessible::MenuItem, false}),
    RowName());

TEST_F(AccessibilityTest, AnItemThatOpensAMenuOfItsOwnSaysSo) {
    Open("T\r\n");
    const auto described = [this](const char* name) {
        auto* item = form->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name;
        return item ? Accessible(item)->text(QAccessible::Description) : QString();
    };
    EXPECT_EQ(described("Retention"), "Submenu");
    // One that cannot open says why instead, as the Speech items do without
    // a speech service.
    auto* voice = form->findChild<QAction*>("Voice");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(described("Voice"), voice->isEnabled() ? QString("Submenu") : voice->statusTip());
    EXPECT_EQ(described("ReadAloud"), form->findChild<QAction*>("ReadAloud")->statusTip());
    // The menus of the menu bar are menus to a screen reader already.
    QAction* help = nullptr;
    for (QAction* each : form->menuBar()->actions()) {
        if (each->text() == "&Help") {
            help = each;
        }
    }
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Accessible(help)->text(QAccessible::Description), "");
}

// The Voice menu, opened from the keyboard, on the voice chosen, with the
// service's voices from a fake engine.
class VoiceMenuTest : public AccessibilityTest {
protected:
    void SetUp() override {
        AccessibilityTest::SetUp();
        // The user's own screen reader, if one runs, is none of this test's business.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent", 1);
        fake->clock = &clock;
        SpeechService::UseInNewServices(
            [fake = fake] { return std::make_unique<FakeSpeechEngine>(fake); }, &clock);
        // Its voices are of the user's language: English, whoever runs it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void TearDown() override {
        fake->Thaw();
        AccessibilityTest::TearDown();
        SpeechService::UseInNewServices({}, nullptr);
        QLocale::setDefault(QLocale::system());
    }

    std::shared_ptr<FakeSpeechService> fake = std::make_shared<FakeSpeechService>();
    FakeSpeechClock clock;
};

TEST_F(VoiceMenuTest, TheVoiceMenuOpensOnTheVoiceChosen) {
    WriteFile(program / "settings.ini", "voice=English (Great Britain)\n");
    Open("T\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* voice = form->findChild<QAction*>("Voice");
    ASSERT_NE(voice, nullptr);
    if (!voice->isEnabled()) {
        GTEST_SKIP() << "Read Aloud cannot speak here: " << voice->statusTip().toStdString();
    }
    QMenu* speech = qobject_cast<QMenu*>(voice->associatedObjects().first());
    QMenu* voices = voice->menu();
    ASSERT_NE(speech, nullptr);
    speech->popup(form->mapToGlobal(QPoint(0, 0)));  // which asks the service for its voices
    ASSERT_TRUE(QTest::qWaitFor(
        [voices] {
            const QList<QAction*> listed = voices->actions();
            return listed.size() >= 2 && listed[0]->isCheckable();
        },
        30000));
    ASSERT_EQ(voices->actions()[0]->text(), "English (America)");
    while (speech->activeAction() != voice) {
        QTest::keyClick(speech, Qt::Key_Down);
    }
    // Qt tells a screen reader of each item a menu makes current, as it does
    // (only while one listens, which none does here): the voice chosen is
    // the last, in the same event.
    QTest::keyClick(speech, Qt::Key_Right);
    ASSERT_TRUE(voices->isVisible());
    ASSERT_NE(voices->activeAction(), nullptr);
    EXPECT_EQ(voices->activeAction()->text(), "English (Great Britain)");
    QAccessibleInterface* chosen = Accessible(voices)->child(
        static_cast<int>(voices->actions().indexOf(voices->activeAction())));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->state().focused);
    EXPECT_TRUE(chosen->state().checked);
    voices->hide();
    speech->hide();
}

// The keys an item reports, in AT-SPI's "mnemonic;sequence;shortcut".
struct BindingCase {
    const char* name;
    const char* menu;  // the menu bar's item, by its text
    const char* item;  // the item's object name; empty: the menu itself
    const char* said;
    const char* keys;
};

class MenuBindingTest : public AccessibilityTest,
                        public ::testing::WithParamInterface<BindingCase> {};

TEST_P(MenuBindingTest, AnItemReportsOnlyKeysThatWork) {
    const BindingCase& c = GetParam();
    Open("T\r\n");
    QAction* menu = nullptr;
    for (QAction* action : form->menuBar()->actions()) {
        if (action->text().remove('&') == c.menu) {
            menu = action;
        }
    }
    ASSERT_NE(menu, nullptr);
    QAction* item = *c.item ? form->findChild<QAction*>(c.item) : menu;
    ASSERT_NE(item, nullptr);
    // As a screen reader reaches it: from the menu bar down.
    QAccessibleInterface* bar = Accessible(form->menuBar());
    QAccessibleInterface* reached =
        bar->child(static_cast<int>(form->menuBar()->actions().indexOf(menu)));
    if (item != menu) {
        QAccessibleInterface* popup = reached->child(0);
        ASSERT_NE(popup, nullptr);
        reached = popup->child(static_cast<int>(menu->menu()->actions().indexOf(item)));
    }
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached, Accessible(item));
    EXPECT_EQ(reached->text(QAccessible::Name), c.said);
    QAccessibleActionInterface* actions = reached->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->keyBindingsForAction(actions->actionNames().value(0)).join(';'), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuBindingTest,
    ::testing::Values(
        BindingCase{"file_opens_with_alt_f", "File", "", "File", "Alt+F;Alt+F;"},
        BindingCase{"help_opens_with_alt_h", "Help", "", "Help", "Alt+H;Alt+H;"},
        BindingCase{"exit_is_x_in_its_menu_and_has_its_shortcut", "File", "Exit", "Exit",
                    "X;Alt+F:X;Ctrl+Q"},
        BindingCase{"basic_is_b_in_its_menu_and_f1", "Help", "Basic", "Basic", "B;Alt+H:B;F1"},
        // Qt would give Alt+R, which does nothing outside the open menu.
        BindingCase{"rolling_your_own_is_r_only_in_its_menu", "Help", "RollingYourOwn",
                    "RollingYourOwn", "R;Alt+H:R;"},
        BindingCase{"about_using_pictures_is_p_only_in_its_menu", "Help", "AboutUsingPictures",
                    "AboutUsingPictures", "P;Alt+H:P;"},
        BindingCase{"about_is_a_only_in_its_menu", "Help", "About", "About", "A;Alt+H:A;"}),
    RowName());

}  // namespace

}  // namespace larkspan

#include "accessibility_test.moc"
