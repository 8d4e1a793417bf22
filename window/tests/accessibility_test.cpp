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
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>

#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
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

// Qt tells only of the list, until the name with the focus changes.
TEST_F(AccessibilityTest, TheFocusEnteringTheListTellsWhichNameHasIt) {
    Open("T\r\nQ-q\r\n");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* library = Find<QListWidget>(kLibraryList);
    library->setCurrentRow(1);
    told.clear();
    library->setFocus();
    const bool toldOfMath = std::any_of(told.begin(), told.end(), [&](const Told& t) {
        return t.about == library && t.event == QAccessible::Focus && t.child == 1;
    });
    EXPECT_TRUE(toldOfMath);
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
