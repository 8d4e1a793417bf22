// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/screen_reader_policy.h"

#include <QFile>
#include <QStringList>

#include "lettering/qt_text.h"
#include "review/review.h"
#include "stepping/spoken_step.h"
#include "window/accessible_texts.h"
#include "window/form1_layout.h"

namespace larkspan::screen_reader_policy {

namespace {

// A study line has no length limit; a window's name needs one.
constexpr qsizetype kMostTitleCharacters = 200;

// What a step onto the line at the cursor says when the line shows nothing
// new, so that a key pressed is never met with silence alone.
QString NothingNew(const Form1State& state) {
    const long cursor = state.TxtCurrentListIndex;
    if (cursor < 0 || cursor >= state.List1.Count()) {
        return {};
    }
    const std::string line = state.List1.Line(cursor);
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    return QString::fromUtf8(blank ? accessible_texts::kBlankLine : accessible_texts::kNoMarker);
}

}  // namespace

QString Announcement(Event event, const Form1State& state, long cursorBefore, bool newPicture) {
    // A tick that only counts down or blinks has nothing to say.
    const bool stepped = state.TxtCurrentListIndex != cursorBefore;
    const QString card = accessible_texts::Spoken(StepInWords(state));
    switch (event) {
        case Event::Other:
        case Event::Review:  // review's own words, ReviewAnnouncement's
            break;
        case Event::Step:
            // Not stepped: the study is empty, and its box says so.
            if (stepped) {
                return card.isEmpty() ? NothingNew(state) : card;
            }
            break;
        case Event::StepBack:
            // Refused with a beep, or gone back from the title to before
            // it, which shows nothing and, said as the title again, would
            // sound like a step that did not happen.
            if (state.TxtCurrentListIndex < 0) {
                return QString::fromUtf8(accessible_texts::kAtTheStart);
            }
            return card.isEmpty() ? NothingNew(state) : card;
        case Event::Tick:
            // Auto-play passes a blank line in the silence a sighted user
            // sees.
            if (stepped) {
                return card;
            }
            break;
        case Event::StudyChosen:
            // An empty study leaves the window showing what it showed.
            if (state.List1.Empty()) {
                return accessible_texts::NothingToShow(
                    QFile::decodeName(QByteArray::fromStdString(state.File1.SelectedName())));
            }
            return card;
        case Event::AutoPlayStarted:
            // One announcement for both: a second would cut the first short.
            if (state.Timer1.enabled) {
                QString said = accessible_texts::AutoPlayStarted(state.Combo1.Text());
                if (stepped && !card.isEmpty()) {
                    said += QStringLiteral(". ") + card;
                }
                return said;
            }
            break;
        case Event::AutoPlayStopped:
            return QString::fromUtf8(accessible_texts::kAutoPlayStopped);
        case Event::ReadAloudSwitched:
            // The switch itself is silent to a screen reader: the menu is
            // closed by the time it flips, and Ctrl+R opens none.
            if (!state.ReadAloud.checked) {
                return QString::fromUtf8(kReadAloudOff);
            }
            return QString::fromUtf8(kReadAloudOn) + (state.ReadAloud.screenReader
                                                          ? QString::fromUtf8(kScreenReaderReads)
                                                          : QString());
        case Event::PictureArrived:
            // Its step said it was not available.
            if (newPicture) {
                return card;
            }
            break;
        case Event::IntervalStepped:
            return accessible_texts::IntervalValue(state.Combo1.Text());
    }
    return {};
}

QString WindowName(const Form1State& state) {
    const QString caption = QString::fromUtf8(form1_layout::kCaption);
    // A study without lines has no title: the label still shows the one
    // before it.
    if (state.List1.Empty()) {
        return caption;
    }
    const QString title = ToDisplayText(state.Label2, kMostTitleCharacters).trimmed();
    return title.isEmpty() ? caption : title + QStringLiteral(" - ") + caption;
}

QString ReviewAnnouncement(ReviewEvent event, const Form1State& state, bool showedLine,
                           std::string_view reviewSaid) {
    // Review's words come before the card, but the grade prompt, which asks
    // for the grade of the card just shown, after it.
    std::string_view before = reviewSaid;
    std::string_view after;
    if (before.ends_with(kGradePrompt)) {
        after = kGradePrompt;
        before.remove_suffix(kGradePrompt.size());
        while (before.ends_with(' ')) {
            before.remove_suffix(1);
        }
    }
    QStringList parts;
    switch (event) {
        case ReviewEvent::TurnedOff:
            parts << QString::fromUtf8(accessible_texts::kReviewOff);
            break;
        case ReviewEvent::AutoPlayStarted:
            if (state.Timer1.enabled) {
                parts << accessible_texts::AutoPlayStarted(state.Combo1.Text());
            }
            break;
        case ReviewEvent::TurnedOn:
        case ReviewEvent::Step:
        case ReviewEvent::Grade:
        case ReviewEvent::Tick:
            break;
    }
    parts << QString::fromUtf8(before.data(), static_cast<qsizetype>(before.size()));
    if (showedLine) {
        parts << accessible_texts::Spoken(StepInWords(state));
    }
    parts << QString::fromUtf8(after.data(), static_cast<qsizetype>(after.size()));
    QString said;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        if (!said.isEmpty()) {
            said += said.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        said += part;
    }
    return said;
}

std::optional<QString> CardDescription(const Form1State& state) {
    // Only a card, the end notice or a load write the text: the title line,
    // stepped onto, leaves the card before in view (the ready notice added).
    using Kind = SpokenStep::Kind;
    const SpokenStep step = StepInWords(state);
    const bool loaded = step.kind == Kind::Title && state.TxtCurrentListIndex < 0;
    if (loaded || step.kind == Kind::Question || step.kind == Kind::Answer ||
        step.kind == Kind::EndNotice) {
        return accessible_texts::Spoken(step);
    }
    return std::nullopt;
}

}  // namespace larkspan::screen_reader_policy
