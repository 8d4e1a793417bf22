// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/form1.h"

#include <type_traits>
#include <utility>

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>

#include "lettering/faces.h"
#include "lettering/qt_text.h"
#include "lettering/title_text.h"
#include "stepping/auto_play.h"
#include "stepping/display_text.h"
#include "stepping/look_ahead.h"
#include "stepping/read_aloud.h"
#include "stepping/step.h"
#include "study/folder_names.h"
#include "study/load_study.h"
#include "study/select_study.h"
#include "window/accessible_controls.h"
#include "window/accessible_menus.h"
#include "window/accessible_texts.h"
#include "window/controls.h"
#include "window/file_menu.h"
#include "window/form1_layout.h"
#include "window/help_texts.h"
#include "window/screen_reader_policy.h"
#include "window/study_opening.h"
#include "window/user_guide.h"
#include "window/zoom.h"

namespace larkspan {

namespace layout = form1_layout;

namespace {

QColor ToQColor(Rgb color) {
    return QColor(color.red, color.green, color.blue);
}

// Resolves to a metric-compatible face such as Liberation Sans where Arial
// itself is missing.
QFont ArialFont(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}

// Makes the control that a row of the legend describes, named and placed as
// the row says, with its caption when it has one.
template <typename Widget>
Widget* Make(const layout::Control& control, QWidget* parent) {
    Widget* widget;
    if constexpr (std::is_constructible_v<Widget, QString, QWidget*>) {
        widget = new Widget(QString::fromUtf8(control.caption), parent);
    } else {
        widget = new Widget(parent);
    }
    widget->setObjectName(QString::fromLatin1(control.name));
    widget->setGeometry(layout::PixelRect(control.place));
    if constexpr (std::is_base_of_v<QLabel, Widget>) {
        widget->setTextFormat(Qt::PlainText);  // a study's title is not markup
    }
    return widget;
}

// A light is a square of its colour, as large as the light is.
void FillLight(QLabel* light, QColor color) {
    QPixmap square(light->size());
    square.fill(color);
    light->setPixmap(square);
}

// Qt tells assistive technology of every name it is given, an unchanged one
// too, and the window is drawn again at every tick of the blink.
void SetAccessibleNameOnChange(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

void SetAccessibleDescriptionOnChange(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}

}  // namespace

Form1::Form1(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent),
      programFolder_(std::move(programFolder)),
      speechMenu_(programFolder_),
      platform_(this, speechMenu_),
      timer1_(this),
      review_(programFolder_, state_, platform_, this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(layout::kCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    BuildMenus();
    BuildControls();
    DescribeControls();
    BindEvents();
    fileMenu_->TakeDrops();
    // At the zoom of the last run, before the window is placed at its size.
    if (const int kept = KeptZoom(programFolder_); kept != zoom_) {
        zoom_ = kept;
        LayOut();
        EnableZoomItems();
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* shown = screen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        shown->availableGeometry()));
    }

    timer1_.setTimerType(Qt::PreciseTimer);
    timer1_.setInterval(state_.Timer1.intervalMs);

    LoadStudy(state_, programFolder_);
    SelectLoadedStudy(state_, programFolder_);
    SetReadAloud(state_, platform_, speechMenu_.StartsOn());
    Draw();
    LookAhead();
    command1_->setFocus();
}

Form1::~Form1() = default;

void Form1::BuildMenus() {
    // Every menu and item opens from the keyboard by its marked letter, none
    // twice in one menu; the desktop's own keys quit and ask for help.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_ = new FileMenu(
        this, LibraryFolder(programFolder_), platform_,
        [this](const std::vector<std::string>& studies) { OpenStudies(studies); },
        [this] { Handle([this] { RefreshStudyList(state_, programFolder_); }); });
    fileMenu_->AddItems(file);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &Form1::ExitProgram);
    exit->setObjectName(QStringLiteral("Exit"));
    // The desktop's Quit key; a platform that names none (Qt's offscreen
    // one, say) gets Ctrl+Q, which every Linux desktop uses.
    QList<QKeySequence> quit = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quit.isEmpty()) {
        quit << QKeySequence(Qt::CTRL | Qt::Key_Q);
    }
    exit->setShortcuts(quit);

    BuildViewMenu(menuBar()->addMenu(QStringLiteral("&View")));

    speechMenu_.BuildMenu(menuBar()->addMenu(QStringLiteral("&Speech")));

    review_.BuildMenu(menuBar()->addMenu(QStringLiteral("&Review")));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* basic =
        help->addAction(QStringLiteral("&Basic"), this, [this] { ShowBasicHelp(platform_); });
    basic->setObjectName(QStringLiteral("Basic"));
    basic->setShortcut(QKeySequence::HelpContents);
    help->addAction(QStringLiteral("&RollingYourOwn"), this,
                    [this] { ShowRollingYourOwn(platform_, programFolder_); })
        ->setObjectName(QStringLiteral("RollingYourOwn"));
    help->addAction(QStringLiteral("AboutUsing&Pictures"), this,
                    [this] { ShowAboutUsingPictures(platform_); })
        ->setObjectName(QStringLiteral("AboutUsingPictures"));
    help->addAction(QStringLiteral("User &Guide"), this, [this] { UserGuide::Show(this); })
        ->setObjectName(QStringLiteral("UserGuide"));
    help->addAction(QStringLiteral("&About"), this, [this] { ShowAbout(platform_); })
        ->setObjectName(QStringLiteral("About"));
}

void Form1::BuildViewMenu(QMenu* view) {
    QList<QKeySequence> larger = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    larger << QKeySequence(Qt::CTRL | Qt::Key_Equal);
    zoomIn_ =
        view->addAction(QStringLiteral("Zoom &In"), this, [this] { SetZoom(zoom::Larger(zoom_)); });
    zoomIn_->setObjectName(QStringLiteral("ZoomIn"));
    zoomIn_->setShortcuts(larger);
    zoomOut_ = view->addAction(QStringLiteral("Zoom &Out"), this,
                               [this] { SetZoom(zoom::Smaller(zoom_)); });
    zoomOut_->setObjectName(QStringLiteral("ZoomOut"));
    zoomOut_->setShortcuts(QKeySequence::ZoomOut);
    zoomOut_->setEnabled(false);
    actualSize_ = view->addAction(QStringLiteral("&Actual Size"), this,
                                  [this] { SetZoom(zoom::kActualSize); });
    actualSize_->setObjectName(QStringLiteral("ActualSize"));
    actualSize_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    actualSize_->setEnabled(false);
}

void Form1::BuildControls() {
    client_ = new QWidget(this);
    setCentralWidget(client_);

    label3_ = Make<QLabel>(layout::kNoPictureNotice, client_);
    label3_->setWordWrap(true);
    label3_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    label2_ = Make<QLabel>(layout::kTitle, client_);

    imageOff_ = Make<QLabel>(layout::kStoppedLight, client_);
    imageOn_ = Make<QLabel>(layout::kRunningLight, client_);

    label1_ = Make<QLabel>(layout::kCreditNotice, client_);
    label1_->setText(ToDisplayText(CreditNotice()));
    label1_->setFrameStyle(QFrame::Box | QFrame::Plain);
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setWordWrap(true);

    image1_ = Make<PictureView>(layout::kPicture, client_);

    txtFortune_ = Make<CentredTextArea>(layout::kTextArea, client_);

    frame1_ = Make<FrameBox>(layout::kSpeedFrame, client_);
    frame2_ = Make<FrameBox>(layout::kStudiesFrame, client_);
    command4_ = Make<PushButton>(layout::kRefresh, frame2_);

    command1_ = Make<PushButton>(layout::kStep, client_);
    combo1_ = Make<SpeedList>(layout::kSpeedList, client_);
    for (std::string_view entry : IntervalList::kEntries) {
        combo1_->addItem(ToDisplayText(entry));
    }
    command2_ = Make<PushButton>(layout::kStart, client_);
    command3_ = Make<PushButton>(layout::kStopPause, client_);
    file1_ = Make<StudyList>(layout::kLibraryList, client_);
    command7_ = Make<PushButton>(layout::kStepBack, client_);
    review_.BuildButtons(client_, command7_);

    // Where each control lies and in which face, as designed: LayOut puts
    // them there at the window's zoom.
    placed_ = {{label3_, layout::kNoPictureNotice.place}, {label2_, layout::kTitle.place},
               {imageOff_, layout::kStoppedLight.place},  {imageOn_, layout::kRunningLight.place},
               {label1_, layout::kCreditNotice.place},    {image1_, layout::kPicture.place},
               {txtFortune_, layout::kTextArea.place},    {frame1_, layout::kSpeedFrame.place},
               {frame2_, layout::kStudiesFrame.place},    {command4_, layout::kRefresh.place},
               {command1_, layout::kStep.place},          {combo1_, layout::kSpeedList.place},
               {command2_, layout::kStart.place},         {command3_, layout::kStopPause.place},
               {file1_, layout::kLibraryList.place},      {command7_, layout::kStepBack.place}};
    faces_ = {{client_, SansFont(layout::kDefaultPointSize)},
              {label3_, SansFont(layout::kNoticePointSize, true)},
              {label2_, TitleFont()},
              {label1_, SansFont(layout::kDefaultPointSize, true)},
              {txtFortune_, ArialFont(layout::kTextAreaPointSize)},
              {command7_, SansFont(layout::kDefaultPointSize, true)}};
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        faces_.push_back({menu, menu->font()});
    }
    faces_.push_back({menuBar(), menuBar()->font()});
    LayOut();

    // Back to front, as the legend lists them. Labels and pictures lie
    // behind every other control, the rest in the order of the design.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             label3_, label2_, imageOff_, imageOn_, label1_, image1_, txtFortune_, frame1_, frame2_,
             command1_, combo1_, command2_, command3_, file1_, command7_}) {
        widget->raise();
    }

    for (QWidget* passive : std::initializer_list<QWidget*>{label1_, label2_, label3_, imageOn_,
                                                            imageOff_, image1_, frame1_, frame2_}) {
        passive->setFocusPolicy(Qt::NoFocus);
    }
    setTabOrder(command1_, command2_);
    setTabOrder(command2_, combo1_);
    setTabOrder(combo1_, command3_);
    setTabOrder(command3_, command7_);
    setTabOrder(command7_, txtFortune_);
    setTabOrder(txtFortune_, file1_);
    setTabOrder(file1_, command4_);
}

void Form1::LayOut() {
    // At actual size the style is the application's own, untouched. The
    // style a control has goes only once no control has it. Styles first:
    // a control lays out its parts (a text area its scroll bar) when it is
    // resized, by the sizes they ask for under their style.
    std::unique_ptr<QStyle> style;
    if (zoom_ != zoom::kActualSize) {
        style = std::make_unique<zoom::ZoomedStyle>(zoom_);
    }
    for (QWidget* control : client_->findChildren<QWidget*>()) {
        control->setStyle(style.get());
    }
    style_ = std::move(style);

    client_->setFixedSize(zoom::Pixels(TwipsToPixels(layout::kClientWidth), zoom_),
                          zoom::Pixels(TwipsToPixels(layout::kClientHeight), zoom_));
    for (const auto& [widget, place] : placed_) {
        widget->setGeometry(zoom::Rect(layout::PixelRect(place), zoom_));
    }
    for (const auto& [widget, designed] : faces_) {
        QFont font = designed;
        font.setPointSizeF(zoom::Points(designed.pointSizeF(), zoom_));
        widget->setFont(font);
    }
    FillLight(imageOff_, Qt::red);
    FillLight(imageOn_, Qt::green);
    platform_.SetZoom(zoom_);
    review_.LayOut(zoom_);
}

void Form1::SetZoom(int percent) {
    percent = zoom::Step(percent);
    if (percent == zoom_) {
        return;
    }
    zoom_ = percent;
    LayOut();
    // The picture and the light are placed by the record, the title cut to
    // the label's new width; what is decoded ahead is decoded again at the
    // picture's new size.
    drawnPicture_.reset();
    Draw();
    LookAhead();
    EnableZoomItems();
    // A settings file that cannot be kept keeps the zoom for this run, and
    // is left as it was; said once.
    const std::string why = KeepZoom(programFolder_, zoom_);
    if (!why.empty() && !std::exchange(toldZoomNotKept_, true)) {
        platform_.ShowMessage("Your zoom is kept for this run only: " + why, "");
    }
}

void Form1::EnableZoomItems() {
    zoomIn_->setEnabled(zoom_ != zoom::Larger(zoom_));
    zoomOut_->setEnabled(zoom_ != zoom::Smaller(zoom_));
    actualSize_->setEnabled(zoom_ != zoom::kActualSize);
}

void Form1::DescribeControls() {
    namespace said = accessible_texts;
    txtFortune_->setAccessibleName(QString::fromUtf8(said::kTxtFortune));
    file1_->setAccessibleName(QString::fromUtf8(said::kFile1));
    file1_->setAccessibleDescription(QString::fromUtf8(said::kFile1Description));
    command7_->setAccessibleName(QString::fromUtf8(said::kCommand7));
    image1_->setAccessibleName(QString::fromUtf8(said::kNoPicture));
    image1_->setAccessibleDescription(QString::fromUtf8(said::kImage1Description));

    combo1_->setAccessibleName(QString::fromUtf8(said::kCombo1));
    combo1_->setAccessibleDescription(QString::fromUtf8(said::kCombo1Description));

    accessible_controls::DescribeSpeedList(combo1_);
    accessible_controls::DescribeStudyList(file1_);
    accessible_controls::DescribeAsCoverable(label3_, QAccessible::StaticText);
    accessible_controls::DescribeAsCoverable(image1_, QAccessible::Graphic);
    accessible_controls::DescribeAsCoverable(imageOn_, QAccessible::Graphic);
    accessible_controls::DescribeAsCoverable(imageOff_, QAccessible::Graphic);
    DescribeMenuItems(menuBar());
    announcer_ = new accessible_controls::Announcer(this);
}

void Form1::BindEvents() {
    // Review's events are one each of the window's too.
    review_.SetHandler(
        [this](const std::function<void()>& operation) { Handle(operation, Event::Review); });
    // Every step is read aloud once it is shown.
    connect(command1_, &QPushButton::clicked, this, [this] {
        if (review_.On()) {
            review_.Step();
            return;
        }
        Handle(
            [this] {
                StepForward(state_, platform_);
                ReadStepAloud(state_, platform_);
            },
            Event::Step);
    });
    connect(image1_, &PictureView::clicked, this, [this] {
        if (review_.On()) {
            review_.Step();
            return;
        }
        Handle(
            [this] {
                StepForward(state_, platform_);
                ReadStepAloud(state_, platform_);
            },
            Event::Step);
    });
    connect(command7_, &QPushButton::clicked, this, [this] {
        Handle(
            [this] {
                StepBack(state_, platform_);
                ReadStepAloud(state_, platform_);
            },
            Event::StepBack);
    });
    connect(command2_, &QPushButton::clicked, this, [this] {
        if (review_.On()) {
            review_.StartAutoPlay();
            return;
        }
        Handle([this] { StartAutoPlay(state_, platform_); }, Event::AutoPlayStarted);
    });
    connect(command3_, &QPushButton::clicked, this,
            [this] { Handle([this] { StopAutoPlay(state_); }, Event::AutoPlayStopped); });
    connect(command4_, &QPushButton::clicked, this,
            [this] { Handle([this] { RefreshStudyList(state_, programFolder_); }); });
    connect(&timer1_, &QTimer::timeout, this, [this] {
        // A message box runs its own event loop; a tick handled inside it
        // could open another box behind it, and so on.
        if (platform_.ShowingMessage()) {
            return;
        }
        if (review_.On()) {
            review_.TimerTick();
            return;
        }
        Handle([this] { TimerTick(state_, platform_); }, Event::Tick);
    });
    platform_.OnPictureArrived([this](PictureHandle picture) {
        Handle([this,
                &picture] { ShowPictureThatArrivedAloud(state_, platform_, std::move(picture)); },
               Event::PictureArrived);
    });
    connect(file1_, &StudyList::chosen, this, [this](int row) {
        Handle(
            [this, row] {
                state_.File1.listIndex = row;
                SelectStudy(state_, programFolder_, platform_);
                ReadStepAloud(state_, platform_);
            },
            Event::StudyChosen);
    });

    connect(&speechMenu_, &SpeechMenu::Switched, this, [this](bool on) {
        Handle([this, on] { SetReadAloud(state_, platform_, on); }, Event::ReadAloudSwitched);
    });
    connect(&speechMenu_, &SpeechMenu::ScreenReaderChanged, this, [this](bool running) {
        Handle([this, running] { SetScreenReaderRunning(state_, platform_, running); });
    });
    connect(&speechMenu_, &SpeechMenu::Tell, this,
            [this](const QString& words) { announcer_->Announce(words); });
    connect(&speechMenu_, &SpeechMenu::CannotKeep, this, [this](const QString& why) {
        Handle([this, why] { platform_.ShowMessage(why.toStdString(), kSpeechFailedTitle); });
    });
    connect(&speechMenu_, &SpeechMenu::Finished, this, [this] {
        bool intervalStarts = false;
        Handle([this, &intervalStarts] { intervalStarts = SpeakingFinished(state_); });
        // From the end of the words, not from wherever the timer's second was.
        if (intervalStarts && timer1_.isActive()) {
            timer1_.start();
        }
    });
    connect(&speechMenu_, &SpeechMenu::Failed, this, [this](const QString& why) {
        Handle([this, why] { SpeechFailed(state_, platform_, why.toStdString()); });
    });

    // Choices that only write the record: the window shows them already.
    connect(combo1_, &QComboBox::currentIndexChanged, this,
            [this](int index) { state_.Combo1.SetListIndex(index); });
    // The arrow keys change the list silently to a screen reader.
    connect(combo1_, &SpeedList::stepped, this, [this] {
        announcer_->Announce(screen_reader_policy::Announcement(Event::IntervalStepped, state_,
                                                                state_.TxtCurrentListIndex, false));
    });
    connect(file1_, &QListWidget::currentRowChanged, this,
            [this](int row) { state_.File1.listIndex = row; });
}

template <typename Operation>
void Form1::Handle(Operation operation, Event event) {
    if (exiting_) {
        return;
    }
    const long cursor = state_.TxtCurrentListIndex;
    const PictureHandle picture = state_.Image1.picture;
    operation();
    if (!exiting_) {
        Draw();
        Announce(event, cursor, state_.Image1.picture != picture);
        LookAhead();
    }
}

void Form1::LookAhead() {
    platform_.WantPictures(ShownPictureFile(state_), NextPictureFile(state_));
}

void Form1::Draw() {
    label2_->setText(
        ShownTitle(state_.Label2, label2_->fontMetrics(), label2_->contentsRect().width()));

    const bool newText = txtFortune_->SetText(state_.TxtFortune.text);
    txtFortune_->SetColors(ToQColor(state_.TxtFortune.backColor), ToQColor(TextArea::kForeColor));
    // Qt would hand the focus of a text area that a picture hides to the
    // next control, the library list: Step is the one that steps on.
    if (!state_.TxtFortune.visible && focusWidget() == txtFortune_) {
        command1_->setFocus();
    }
    txtFortune_->setVisible(state_.TxtFortune.visible);

    DrawPicture();

    // Named before they show, so that what is read when the light appears is
    // already true. The blink only moves the green light: nothing of this
    // changes, and nothing is told.
    const QString autoPlay = accessible_texts::AutoPlayStatus(state_.ImageOn.visible);
    SetAccessibleNameOnChange(imageOn_, autoPlay);
    SetAccessibleNameOnChange(imageOff_, autoPlay);
    imageOn_->move(zoom::Pixels(TwipsToPixels(state_.ImageOn.left), zoom_), imageOn_->y());
    // A light that comes into view is a new object to a screen reader, which
    // would otherwise go on taking it for hidden, as it first read it.
    accessible_controls::SetCovered(imageOn_, !state_.ImageOn.visible);
    accessible_controls::SetCovered(imageOff_, !state_.ImageOff.visible);
    imageOn_->setVisible(state_.ImageOn.visible);
    imageOff_->setVisible(state_.ImageOff.visible);

    {
        const QSignalBlocker quiet(combo1_);
        combo1_->setCurrentIndex(state_.Combo1.ListIndex());
    }
    DrawStudyList();
    speechMenu_.Draw(state_.ReadAloud);

    // Starting a running timer would restart its second; only a change of
    // state touches it.
    if (state_.Timer1.enabled && !timer1_.isActive()) {
        timer1_.start();
    } else if (!state_.Timer1.enabled && timer1_.isActive()) {
        timer1_.stop();
    }
    review_.Draw();
    DescribeForAssistiveTechnology(newText);
}

void Form1::DescribeForAssistiveTechnology(bool newText) {
    // The text area lies over the picture area and the not-available notice,
    // and a picture without see-through parts over the notice.
    const QPixmap picture = image1_->pixmap();
    const bool pictureCovers =
        state_.Image1.visible && !picture.isNull() && !picture.hasAlphaChannel();
    accessible_controls::SetCovered(image1_, state_.TxtFortune.visible);
    accessible_controls::SetCovered(label3_, state_.TxtFortune.visible || pictureCovers);

    if (newText) {
        if (const std::optional<QString> card = screen_reader_policy::CardDescription(state_)) {
            SetAccessibleDescriptionOnChange(txtFortune_, *card);
        }
    }
    SetAccessibleNameOnChange(this, screen_reader_policy::WindowName(state_));
}

void Form1::Announce(Event event, long cursorBefore, bool newPicture) {
    announcer_->Announce(event == Event::Review ? review_.Announcement()
                                                : screen_reader_policy::Announcement(
                                                      event, state_, cursorBefore, newPicture));
}

void Form1::DrawPicture() {
    QRect place = zoom::Rect(layout::PixelRect(layout::kPicture.place), zoom_);
    place.setSize({zoom::Pixels(TwipsToPixels(state_.Image1.width), zoom_),
                   zoom::Pixels(TwipsToPixels(state_.Image1.height), zoom_)});
    image1_->setGeometry(place);
    if (state_.Image1.picture != drawnPicture_) {
        drawnPicture_ = state_.Image1.picture;
        if (const auto* picture = dynamic_cast<const QtPicture*>(drawnPicture_.get())) {
            image1_->setPixmap(picture->pixmap);
            SetAccessibleNameOnChange(image1_, picture->name);
        } else {
            image1_->clear();
            SetAccessibleNameOnChange(image1_, QString::fromUtf8(accessible_texts::kNoPicture));
        }
    }
    image1_->setVisible(state_.Image1.visible);
}

void Form1::DrawStudyList() {
    const QSignalBlocker quiet(file1_);
    if (state_.File1.names != drawnNames_) {
        drawnNames_ = state_.File1.names;
        file1_->clear();
        for (const std::string& name : drawnNames_) {
            file1_->addItem(QFile::decodeName(QByteArray::fromStdString(name)));
        }
    }
    // Without a study of the list loaded, no name is current: Qt would make
    // the first one current as the list gets the focus, and a screen reader
    // would take it for the study loaded. Down then goes to the first.
    if (state_.File1.listIndex < 0) {
        file1_->setCurrentIndex(QModelIndex());
    } else if (file1_->currentRow() != state_.File1.listIndex) {
        file1_->setCurrentRow(static_cast<int>(state_.File1.listIndex));
    }
}

void Form1::OpenStudies(const std::vector<std::string>& studies,
                        const std::filesystem::path& namedFrom) {
    Handle(
        [this, &studies, &namedFrom] {
            if (OpenNamedStudies(state_, programFolder_, platform_, studies, namedFrom)) {
                // It may have been one of the library's, opened by its name.
                SelectLoadedStudy(state_, programFolder_);
                ReadStepAloud(state_, platform_);
            }
        },
        Event::StudyChosen);
}

void Form1::ExitProgram() {
    close();
}

// The program ends with its only window: Qt quits the event loop when the
// last window closes, and nothing is handled after this.
void Form1::closeEvent(QCloseEvent* event) {
    exiting_ = true;
    timer1_.stop();
    event->accept();
}

}  // namespace larkspan
