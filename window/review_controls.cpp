// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/review_controls.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include "window/accessible_texts.h"
#include "window/controls.h"
#include "window/form1_layout.h"
#include "window/progress_view.h"
#include "window/zoom.h"

namespace larkspan {

namespace {

// Often enough that a card that comes due while nothing was is shown
// within moments; each look is a glance at the queue.
constexpr int kPollMs = 5000;

// The window's platform services with review's clock.
class ClockedPlatform final : public PlatformServices {
public:
    explicit ClockedPlatform(PlatformServices& platform) : platform_(platform) {}

    void ShowMessage(std::string_view text, std::string_view title) override {
        platform_.ShowMessage(text, title);
    }
    PictureHandle LoadPictureFile(const std::string& path) override {
        return platform_.LoadPictureFile(path);
    }
    void Beep() override { platform_.Beep(); }
    bool Speak(std::string_view words) override { return platform_.Speak(words); }
    void StopSpeaking() override { platform_.StopSpeaking(); }
    // The one call not passed on: what is handed clocked_ reads its time here, so a clock file
    // moves scheduling as well as polling.
    std::int64_t CurrentTimeMs() override { return ReviewControls::Now(); }

private:
    PlatformServices& platform_;
};

QString Percent(double retention) {
    // The cast cuts off the fraction, so a half is added first: 0.29 * 100 comes out just under 29
    // and would otherwise show as 28%.
    return QStringLiteral("%1%").arg(static_cast<int>(retention * 100 + 0.5));
}

}  // namespace

// The settings are read through the member programFolder_, because the parameter has been moved
// from by then; the member must stay declared before settings_. The platform is held by reference,
// here and in clocked_, so it must outlive this object. The timer is only set up: Draw starts and
// stops it.
ReviewControls::ReviewControls(std::filesystem::path programFolder, Form1State& state,
                               PlatformServices& platform, QWidget* window)
    : QObject(window),
      programFolder_(std::move(programFolder)),
      state_(state),
      platform_(platform),
      window_(window),
      clocked_(std::make_unique<ClockedPlatform>(platform)),
      settings_(LoadReviewSettings(programFolder_)) {
    ApplyReviewSettings(review_, settings_);
    poll_.setObjectName(QStringLiteral("ReviewPoll"));
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &ReviewControls::PollForDueCards);
}

ReviewControls::~ReviewControls() = default;

TimeMs ReviewControls::Now() {
    // An unset or empty variable, a file that cannot be opened and one that does not begin with a
    // number all fall through to the system clock.
    if (const char* file = std::getenv("LARKSPAN_CLOCK_FILE"); file && *file) {
        std::ifstream in(file);
        TimeMs now = 0;
        if (in >> now) {
            return now;
        }
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Blanks and colons go from the end in any mix, but only blanks from the front: " Verbs : "
// becomes "Verbs", while ":Verbs" keeps its colon. A title with nothing left is kept under
// "STUDY". Progress is filed under this name, so a change to the trimming would part a study from
// its earlier record.
std::string ReviewControls::StudyName(const Form1State& state) {
    std::string_view name = state.Label2;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!name.empty() && (blank(name.back()) || name.back() == ':')) {
        name.remove_suffix(1);
    }
    while (!name.empty() && blank(name.front())) {
        name.remove_prefix(1);
    }
    return name.empty() ? std::string("STUDY") : std::string(name);
}

void ReviewControls::BuildMenu(QMenu* menu) {
    menu->setToolTipsVisible(true);
    reviewItem_ = menu->addAction(QStringLiteral("&Review Due Cards"));
    reviewItem_->setObjectName(QStringLiteral("ReviewDueCards"));
    reviewItem_->setCheckable(true);
    reviewItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // triggered comes from the user's choice and not from setChecked, so Draw can correct the
    // check without calling Switch again.
    connect(reviewItem_, &QAction::triggered, this, &ReviewControls::Switch);

    progressItem_ =
        menu->addAction(QStringLiteral("&Progress…"), this, &ReviewControls::ShowProgress);
    progressItem_->setObjectName(QStringLiteral("Progress"));

    retentionMenu_ = menu->addMenu(QStringLiteral("Desired R&etention"));
    retentionMenu_->menuAction()->setObjectName(QStringLiteral("Retention"));
    auto* group = new QActionGroup(retentionMenu_);
    for (const double retention : kDesiredRetentions) {
        QAction* item = retentionMenu_->addAction(Percent(retention));
        // The percent sign is cut off, so "90%" gives the name "Retention90".
        item->setObjectName(QStringLiteral("Retention%1").arg(Percent(retention).chopped(1)));
        item->setCheckable(true);
        // An exact comparison: a setting that equals none of the offered values leaves every item
        // unchecked.
        item->setChecked(retention == settings_.desiredRetention);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, retention] { ChooseRetention(retention); });
        // Kept in the order of kDesiredRetentions, since ApplyAndSave pairs the two by index.
        retentionItems_.push_back(item);
    }

    newCardsItem_ = menu->addAction(QStringLiteral("&New Cards a Day…"), this,
                                    &ReviewControls::AskNewCardsPerDay);
    newCardsItem_->setObjectName(QStringLiteral("NewCardsADay"));

    // Whether review can record is known once the database is opened,
    // which the menu's opening does, before it shows.
    connect(menu, &QMenu::aboutToShow, this, [this] { Store(); });
    // Before the database is opened there is no reason to give, so both items start enabled.
    Describe();
}

void ReviewControls::BuildButtons(QWidget* client, QWidget* stepBack) {
    client_ = client;
    stepBack_ = stepBack;
    // Keys that no control took, on their way up to the window.
    client->installEventFilter(this);
}

// Made when review is first turned on: until then the window has the
// controls it always had, and nothing else.
void ReviewControls::MakeButtons() {
    // Both buttons need client_ and stepBack_, which BuildButtons must have set before.
    again_ = new PushButton(QStringLiteral("Again"), client_);
    again_->setObjectName(QStringLiteral("Again"));
    again_->setAccessibleDescription(QString::fromUtf8(accessible_texts::kAgainDescription));
    good_ = new PushButton(QStringLiteral("Good"), client_);
    good_->setObjectName(QStringLiteral("Good"));
    good_->setAccessibleDescription(QString::fromUtf8(accessible_texts::kGoodDescription));
    connect(again_, &QPushButton::clicked, this, [this] { Grade(Grade::Again); });
    connect(good_, &QPushButton::clicked, this, [this] { Grade(Grade::Good); });
    QWidget* before = stepBack_;
    for (PushButton* button : {again_, good_}) {
        // Style and stacking are set button by button, and the tab order is chained: from "<<" to
        // Again, then from Again to Good.
        button->setStyle(stepBack_->style());
        button->raise();
        QWidget::setTabOrder(before, button);
        before = button;
    }
    // Uses the zoom of the last LayOut call, which may have come before there were buttons.
    LayOut(zoom_);
}

void ReviewControls::LayOut(int zoom) {
    // Stored before the early return, so that a zoom set while there are no buttons still reaches
    // them when they are made.
    zoom_ = zoom;
    if (!again_) {
        return;
    }
    const std::pair<PushButton*, TwipsRect> buttons[] = {{again_, kAgainPlace},
                                                         {good_, kGoodPlace}};
    for (const auto& [button, place] : buttons) {
        // Style and font are taken again from "<<" and its parent at each layout, so the grade
        // buttons keep up with changes to those.
        button->setStyle(stepBack_->style());
        button->setGeometry(zoom::Rect(form1_layout::PixelRect(place), zoom));
        button->setFont(stepBack_->parentWidget()->font());
    }
}

bool ReviewControls::eventFilter(QObject* watched, QEvent* event) {
    if (review_.on && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag are left out, so 1 on the number pad grades too, while Ctrl+1
        // passes on.
        const Qt::KeyboardModifiers chords =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!chords && (key->key() == Qt::Key_1 || key->key() == Qt::Key_2)) {
            Grade(key->key() == Qt::Key_1 ? Grade::Again : Grade::Good);
            // The key stops here even if no grade comes of it.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The operation is captured by reference, so the handler must run it before returning, not queue
// it; with no handler set, it does not run. Card and line count are noted before it and compared
// after: going from one line to two on the same card, or to another card with a line in view,
// counts as a line shown, and a tick that changes neither does not. Announcement reads the result.
void ReviewControls::Run(ReviewEvent event, const std::function<void()>& operation) {
    if (!handle_) {
        return;
    }
    handle_([this, event, &operation] {
        const auto card = review_.card;
        const std::size_t lines = review_.linesShown;
        event_ = event;
        operation();
        showedLine_ = review_.card && review_.linesShown > 0 &&
                      (review_.card != card || review_.linesShown != lines);
    });
}

// Opened on the first call and then kept, even if it cannot record, because WhyNot() supplies the
// reason that Describe puts in the menu.
ProgressStore* ReviewControls::Store() {
    if (!store_) {
        store_ = ProgressStore::Open(programFolder_, clocked_->CurrentTimeMs());
        Describe();
    }
    return store_.get();
}

// A damaged database moved aside, or one of a newer version: said once,
// when the learner first asks for review.
void ReviewControls::TellNotice() {
    if (store_ && !noticeTold_ && !store_->Notice().empty()) {
        // Set before the box opens: its event loop may bring another call here, which must not
        // show the notice again.
        noticeTold_ = true;
        clocked_->ShowMessage(store_->Notice(), kProgressTitle);
    }
}

// An item that cannot work says why, in its tip and in the status line, for
// the mouse and for a screen reader alike.
void ReviewControls::Describe() {
    if (!reviewItem_) {
        return;
    }
    const QString why = store_ ? QString::fromStdString(store_->WhyNot()) : QString();
    // An empty reason means either that the store can record or that it has not been opened yet.
    const bool can = why.isEmpty();
    for (QAction* item : {reviewItem_, progressItem_}) {
        item->setEnabled(can);
        item->setToolTip(why);
        item->setStatusTip(why);
    }
    if (can) {
        const QString tip = QStringLiteral("Shows the cards that are due, card by card");
        reviewItem_->setToolTip(tip);
        reviewItem_->setStatusTip(tip);
    }
}

void ReviewControls::Switch(bool on) {
    if (on == review_.on) {
        // Qt has already flipped the item's check, so Draw sets it back to match the record.
        Draw();
        return;
    }
    // Turning off does not use the store, so it is not opened for that.
    ProgressStore* store = on ? Store() : store_.get();
    if (on) {
        // Told before Run, so that the notice comes ahead of the first card.
        TellNotice();
    }
    Run(on ? ReviewEvent::TurnedOn : ReviewEvent::TurnedOff, [this, on, store] {
        if (on) {
            StartReview(state_, review_, *store, *clocked_, StudyName(state_));
        } else {
            StopReview(state_, review_);
        }
    });
    Describe();
}

void ReviewControls::Step() {
    Run(ReviewEvent::Step, [this] { StepInReview(state_, review_, *clocked_); });
}

void ReviewControls::StartAutoPlay() {
    Run(ReviewEvent::AutoPlayStarted, [this] { StartReviewAutoPlay(state_, review_, *clocked_); });
}

void ReviewControls::TimerTick() {
    Run(ReviewEvent::Tick, [this] { ReviewTimerTick(state_, review_, *clocked_); });
}

// Buttons and keys both end here, so the check for review being on and a store being open covers
// both. The type is written larkspan::Grade because the method's own name hides it inside the
// class.
void ReviewControls::Grade(larkspan::Grade grade) {
    if (!review_.on || !store_) {
        return;
    }
    Run(ReviewEvent::Grade,
        [this, grade] { GradeInReview(state_, review_, *store_, *clocked_, grade); });
}

void ReviewControls::PollForDueCards() {
    if (!review_.on || review_.card) {
        return;
    }
    const TimeMs now = clocked_->CurrentTimeMs();
    // A new day counts as well as a due card, even with nothing in the queue. Going through Step
    // has the change drawn and announced like a step of the user's.
    if (review_.queue.Next(now) || now >= review_.dayEnds) {
        Step();
    }
}

void ReviewControls::Draw() {
    if (reviewItem_ && reviewItem_->isChecked() != review_.on) {
        reviewItem_->setChecked(review_.on);
    }
    if (review_.on && !again_ && client_) {
        MakeButtons();
    }
    if (again_) {
        const bool awaiting = review_.AwaitingGrade();
        for (PushButton* button : {again_, good_}) {
            button->setEnabled(awaiting);
            button->setVisible(review_.on);
        }
        // The buttons take its place; a button that is hidden hands the
        // focus on, so the button beside it takes it first.
        if (stepBack_->isVisible() == review_.on) {
            if (review_.on && stepBack_->hasFocus()) {
                again_->setFocus();
            }
            stepBack_->setVisible(!review_.on);
        }
    }
    // Polling is for review with no card in view. An active timer is not started again, since that
    // would begin its interval afresh, and frequent draws could keep it from ever firing.
    const bool waiting = review_.on && !review_.card;
    if (waiting && !poll_.isActive()) {
        poll_.start();
    } else if (!waiting && poll_.isActive()) {
        poll_.stop();
    }
}

// Tells of the last operation Run carried out, so it must be read after that one and before the
// next.
QString ReviewControls::Announcement() const {
    return screen_reader_policy::ReviewAnnouncement(event_, state_, showedLine_,
                                                    review_.announcement);
}

void ReviewControls::ShowProgress() {
    ProgressStore* store = Store();
    TellNotice();
    if (!store->CanRecord()) {
        clocked_->ShowMessage(store->WhyNot(), kProgressTitle);
        return;
    }
    // One reading of the clock serves both sets of figures and the charts, so they agree on which
    // day is today.
    const TimeMs now = clocked_->CurrentTimeMs();
    const std::string study = StudyName(state_);
    ShowProgressView(window_, QString::fromStdString(study),
                     CurrentStudyStatistics(state_, review_, *store, study, now),
                     store->LibraryStatistics(now), now);
}

void ReviewControls::ChooseRetention(double retention) {
    settings_.desiredRetention = retention;
    ApplyAndSave();
}

void ReviewControls::AskNewCardsPerDay() {
    bool chosen = false;
    const int count = QInputDialog::getInt(
        window_, QStringLiteral("New Cards a Day"),
        QStringLiteral("New cards to learn each day, from 0 to %1:").arg(kMostNewCardsPerDay),
        settings_.newCardsPerDay, 0, kMostNewCardsPerDay, 1, &chosen);
    // Only the flag tells a cancelled box from an answer, as 0 is a valid count.
    if (chosen) {
        settings_.newCardsPerDay = count;
        ApplyAndSave();
    }
}

void ReviewControls::ApplyAndSave() {
    // Applied before saving, so the choice takes effect even when the file cannot be written.
    ApplyReviewSettings(review_, settings_);
    for (std::size_t i = 0; i < retentionItems_.size(); ++i) {
        // This does not emit triggered, so ChooseRetention is not called again.
        retentionItems_[i]->setChecked(kDesiredRetentions[i] == settings_.desiredRetention);
    }
    // A settings file that cannot be kept keeps the choices for this run,
    // and is left as it was; said once.
    const std::string why = SaveReviewSettings(programFolder_, settings_);
    // The flag is exchanged only when there is a reason to tell, so a save that works does not use
    // up the one message.
    if (!why.empty() && !std::exchange(toldCannotKeep_, true)) {
        platform_.ShowMessage("Your Review choices are kept for this run only: " + why, "REVIEW:");
    }
}

}  // namespace larkspan
