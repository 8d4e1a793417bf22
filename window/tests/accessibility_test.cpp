// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleBridgePlugin>
#include <QComboBox>
#include <QRegularExpression>

#include "testing/hostile_pictures.h"
#include "testing/row_name.h"
#include "window/tests/window_fixture.h"

namespace {

// What the window told assistive technology, in order.
struct Told {
    const QObject* about;
    QAccessible::Event event;
};

std::vector<Told>* recording = nullptr;

// Qt hands every accessibility event to its bridges, the way the AT-SPI
// bridge passes them to a screen reader, and it does so even while no
// assistive technology listens, as on the offscreen platform. This bridge
// is built into the test program and only writes the events down.
class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
        if (recording) {
            recording->push_back({event->object(), event->type()});
        }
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

QAccessibleInterface* Accessible(const QWidget* widget) {
    return QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
}

// The name a screen reader says for a control. Qt gives a combo box on Linux
// its entry as its name, and the label it is the buddy of as a relation,
// which is where a screen reader takes the name from.
QString SpokenName(const QWidget* widget) {
    QAccessibleInterface* control = Accessible(widget);
    if (control->role() == QAccessible::ComboBox) {
        const auto labels = control->relations(QAccessible::Label);
        if (!labels.isEmpty()) {
            return labels.first().first->text(QAccessible::Name);
        }
    }
    return control->text(QAccessible::Name);
}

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

class AccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        recording = &told;
    }
    void TearDown() override { recording = nullptr; }

    // The events told about the control called `name`, in order.
    std::vector<QAccessible::Event> ToldAbout(const form1_layout::Control& name) const {
        const QWidget* control = Find(name);
        std::vector<QAccessible::Event> events;
        for (const Told& t : told) {
            if (t.about == control) {
                events.push_back(t.event);
            }
        }
        return events;
    }

    bool NameToldAbout(const form1_layout::Control& name) const {
        const auto events = ToldAbout(name);
        return std::find(events.begin(), events.end(), QAccessible::NameChanged) != events.end();
    }

    // The names of the lights a screen reader finds shown.
    QStringList ShownLights() const {
        QStringList shown;
        for (const form1_layout::Control& light : {kRunningLight, kStoppedLight}) {
            if (!Accessible(Find(light))->state().invisible) {
                shown << SpokenName(Find(light));
            }
        }
        return shown;
    }

    std::vector<Told> told;
};

struct NameCase {
    const char* name;
    form1_layout::Control control;
    const char* spoken;
    const char* description;

    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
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
    ::testing::Values(NameCase{"text_area_is_the_current_card", kTextArea, "Current card", ""},
                      NameCase{"library_list_says_how_a_study_loads", kLibraryList, "Studies",
                               "A double click on a study loads it"},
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
    EXPECT_EQ(controls, 17);  // the sixteen of the design and the list's label
    const auto* speed = Find<QComboBox>(kSpeedList);
    EXPECT_NE(SpokenName(speed), speed->currentText());
    EXPECT_FALSE(Find("Combo1Name")->isVisible());  // it names the list, it does not show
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

    Click(kStopPause);  // a real change is told, so the silence above means something
    EXPECT_TRUE(NameToldAbout(kRunningLight));
}

struct PictureCase {
    const char* name;
    // Picture lines in study order, files in the program folder; a name
    // starting with "missing" has no file.
    std::vector<std::string> pictures;
    const char* spoken;
    bool toldAtTheLast;  // the last step onto a picture tells a new name

    friend void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }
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

}  // namespace

}  // namespace larkspan

#include "accessibility_test.moc"
