// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "progress/progress_store.h"
#include "review/review.h"
#include "stepping/form1_state.h"
#include "stepping/platform_services.h"
#include "stepping/twips.h"
#include "window/screen_reader_policy.h"

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace larkspan {

class PushButton;

// Where the grade buttons lie while review is on: in the place of "<<",
// which has no use in review, side by side, as high as it is.
inline constexpr TwipsRect kAgainPlace{1920, 5520, 600, 375};
inline constexpr TwipsRect kGoodPlace{2535, 5520, 600, 375};

// Review mode in the window: the Review menu, the grade buttons Again and
// Good with their keys 1 and 2, the review record and the progress
// database beside the window's state record, and what review says to a
// screen reader. Unused, it changes nothing the window does: the database
// is opened only once review is asked for, and the buttons show only
// while review is on.
class ReviewControls : public QObject {
    Q_OBJECT
public:
    // Runs one operation as one event of the window, which then draws the
    // record and announces what Announcement() says.
    using Handler = std::function<void(const std::function<void()>& operation)>;

    // `clock` gives review the time; `platform` does the rest.
    ReviewControls(std::filesystem::path programFolder, Form1State& state,
                   PlatformServices& platform, QWidget* window);
    ~ReviewControls() override;

    void SetHandler(Handler handle) { handle_ = std::move(handle); }

    void BuildMenu(QMenu* menu);
    // Has the grade buttons made in `client`, over "<<" (`stepBack`), once
    // review is on, and takes the keys 1 and 2 that reach `client`.
    void BuildButtons(QWidget* client, QWidget* stepBack);
    // Places the grade buttons at the window's zoom, in percent.
    void LayOut(int zoom);

    bool On() const { return review_.on; }
    const ReviewState& Review() const { return review_; }

    // The window's events while review is on.
    void Step();
    void StartAutoPlay();
    void TimerTick();

    // Shows the review record: the item's check, the buttons, "<<".
    void Draw();
    // What a screen reader is told of the review event just handled.
    QString Announcement() const;

    // The name the current study's progress is kept under and that review
    // says: its title, without the colon that titles often end in.
    static std::string StudyName(const Form1State& state);

    // The clock review schedules by: the system's, or, where the
    // environment names a file in LARKSPAN_CLOCK_FILE, the milliseconds
    // since the epoch that the file holds, read afresh each time, so that a
    // check of the whole program can have days pass in an instant.
    static TimeMs Now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ReviewEvent = screen_reader_policy::ReviewEvent;

    // Runs `operation` on the review record as one event of the window.
    void Run(ReviewEvent event, const std::function<void()>& operation);
    // Opens the progress database the first time it is needed.
    ProgressStore* Store();
    void TellNotice();
    void Describe();
    void Switch(bool on);
    void Grade(larkspan::Grade grade);
    void ShowProgress();
    void ChooseRetention(double retention);
    void AskNewCardsPerDay();
    void ApplyAndSave();
    void PollForDueCards();
    void MakeButtons();

    const std::filesystem::path programFolder_;
    Form1State& state_;
    PlatformServices& platform_;
    bool toldCannotKeep_ = false;  // the settings file could not be written
    QWidget* window_;
    std::unique_ptr<PlatformServices> clocked_;  // `platform_` with review's clock
    Handler handle_;

    ReviewSettings settings_;
    ReviewState review_;
    std::unique_ptr<ProgressStore> store_;
    bool noticeTold_ = false;

    ReviewEvent event_ = ReviewEvent::Step;
    bool showedLine_ = false;

    QAction* reviewItem_ = nullptr;
    QAction* progressItem_ = nullptr;
    QMenu* retentionMenu_ = nullptr;
    QAction* newCardsItem_ = nullptr;
    std::vector<QAction*> retentionItems_;
    PushButton* again_ = nullptr;
    PushButton* good_ = nullptr;
    QWidget* stepBack_ = nullptr;
    QWidget* client_ = nullptr;
    int zoom_ = 100;
    // While nothing is due, looks now and then whether a card has come due.
    QTimer poll_;
};

}  // namespace larkspan
