// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QMainWindow>
#include <QTimer>

#include "stepping/form1_state.h"
#include "stepping/twips.h"
#include "window/review_controls.h"
#include "window/screen_reader_policy.h"
#include "window/speech_menu.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QStyle;

namespace larkspan {

class CentredTextArea;
class FileMenu;
class PictureView;
class PushButton;
class SpeedList;
class StudyList;

namespace accessible_controls {
class Announcer;
}

// The program's one window. It owns the state record, runs one operation per
// event and then draws the record; it holds no state of its own beyond what
// the widgets need to show the record.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and loads the current study from `programFolder`.
    explicit Form1(std::filesystem::path programFolder, QWidget* parent = nullptr);
    ~Form1() override;

    const Form1State& State() const { return state_; }

    // Stops everything and ends the program: nothing is asked or saved.
    void ExitProgram();

    // Opens the first of `studies` as the current study, as `larkspan FILE`
    // opens it at the start (see OpenNamedStudies): for File > Open, a
    // study dropped onto the window, and a later start of the program.
    void OpenStudies(const std::vector<std::string>& studies,
                     const std::filesystem::path& namedFrom = {});

    // Shows the window at `percent` of its designed size (see zoom.h).
    void SetZoom(int percent);
    int Zoom() const { return zoom_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildViewMenu(QMenu* view);
    void BuildControls();
    // Places the controls, sizes their faces and the lights at the zoom.
    void LayOut();
    void EnableZoomItems();
    void DescribeControls();
    void BindEvents();

    using Event = screen_reader_policy::Event;

    // Runs one operation on the record, then shows the result and tells it.
    template <typename Operation>
    void Handle(Operation operation, Event event = Event::Other);

    // The one place that turns the record into what the widgets show.
    void Draw();
    // Has the picture the next steps reach decoded meanwhile.
    void LookAhead();
    void DrawPicture();
    void DrawStudyList();
    // What the widgets tell assistive technology about the record, beyond
    // what they show; `newText`: the text area was just given new text.
    void DescribeForAssistiveTechnology(bool newText);
    // Tells a screen reader what `event` changed, as the policy says.
    void Announce(Event event, long cursorBefore, bool newPicture);

    Form1State state_;
    const std::filesystem::path programFolder_;
    SpeechMenu speechMenu_;
    SpeakingPlatformServices platform_;
    QTimer timer1_;
    ReviewControls review_;
    bool exiting_ = false;
    FileMenu* fileMenu_ = nullptr;
    int zoom_ = 100;
    bool toldZoomNotKept_ = false;  // the settings file could not be written

    QWidget* client_ = nullptr;
    QLabel* label2_ = nullptr;
    CentredTextArea* txtFortune_ = nullptr;
    PictureView* image1_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* imageOn_ = nullptr;
    QLabel* imageOff_ = nullptr;
    QLabel* label1_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    PushButton* command1_ = nullptr;
    PushButton* command2_ = nullptr;
    PushButton* command3_ = nullptr;
    PushButton* command4_ = nullptr;
    PushButton* command7_ = nullptr;
    SpeedList* combo1_ = nullptr;
    StudyList* file1_ = nullptr;
    accessible_controls::Announcer* announcer_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* actualSize_ = nullptr;

    // Each control's place and face as designed, for LayOut.
    struct Placed {
        QWidget* widget;
        TwipsRect place;
    };
    std::vector<Placed> placed_;
    struct Face {
        QWidget* widget;
        QFont designed;
    };
    std::vector<Face> faces_;
    std::unique_ptr<QStyle> style_;  // the controls' at a zoom other than 100%

    // What was last drawn, so unchanged parts are left alone.
    PictureHandle drawnPicture_;
    std::vector<std::string> drawnNames_;
};

}  // namespace larkspan
