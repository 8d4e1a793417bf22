// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review.h"

#include <unordered_set>

#include "schedule/calendar.h"
#include "schedule/card_matching.h"
#include "stepping/auto_play.h"
#include "stepping/read_aloud.h"
#include "stepping/step.h"

namespace larkspan {

namespace {

SchedulerSettings SchedulerFor(const ReviewSettings& settings) {
    SchedulerSettings scheduler;
    scheduler.desiredRetention = settings.desiredRetention;
    scheduler.fuzz = settings.fuzz;
    return scheduler;
}

std::string GradeName(Grade grade) {
    switch (grade) {
        case Grade::Again:
            return "Again";
        case Grade::Hard:
            return "Hard";
        case Grade::Good:
            return "Good";
        case Grade::Easy:
            return "Easy";
    }
    return {};
}

std::string Count(long count, const char* one) {
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

// A new day begins the allowance of new cards again.
void FollowTheDay(ReviewState& review, TimeMs now) {
    if (now >= review.dayEnds) {
        review.queue.StartDay();
        review.dayEnds = LocalDays(now, 1).StartOf(1);
    }
}

// Shows the card's next line, as a step onto it would.
void ShowNextLineOfCard(Form1State& state, ReviewState& review, PlatformServices& platform) {
    const StudyCard& card = review.cards[*review.card];
    state.TxtCurrentListIndex = card.shownLines[review.linesShown] - 1;
    StepForward(state, platform);
    ReadStepAloud(state, platform);
    ++review.linesShown;
    if (review.AwaitingGrade()) {
        if (!review.announcement.empty()) {
            review.announcement += " ";
        }
        review.announcement += kGradePrompt;
    }
}

// Puts the next card due in view, its question shown, or says that none is.
void ShowNextCard(Form1State& state, ReviewState& review, PlatformServices& platform, TimeMs now) {
    FollowTheDay(review, now);
    review.card = review.queue.Next(now);
    review.linesShown = 0;
    if (review.card) {
        ShowNextLineOfCard(state, review, platform);
        return;
    }
    const std::string text = NothingDueText(review.study, review.queue.NextDueDay(now));
    state.TxtCurrentListIndex = -1;
    state.TxtFortune.text = text;
    state.TxtFortune.backColor = kCyan;
    state.TxtFortune.visible = true;
    state.Image1.visible = false;
    if (!review.announcement.empty()) {
        review.announcement += " ";
    }
    review.announcement += text;
}

// The study's cards as they are now, for the store to remember.
std::vector<RememberedCard> Remembered(const std::vector<StudyCard>& cards) {
    std::vector<RememberedCard> remembered;
    remembered.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        remembered.push_back({static_cast<long>(i), cards[i].key, cards[i].text});
    }
    return remembered;
}

bool SameCards(const std::vector<RememberedCard>& before, const std::vector<StudyCard>& now) {
    if (before.size() != now.size()) {
        return false;
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i].position != static_cast<long>(i) || before[i].key != now[i].key) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string GradeAnnouncement(Grade grade, const CardProgress& after, TimeMs now) {
    const TimeMs wait = after.due - now;
    std::string when;
    if (wait < 60 * kMinuteMs) {
        when = Count(static_cast<long>((wait + kMinuteMs / 2) / kMinuteMs), "minute");
    } else if (wait < kDayMs) {
        when = Count(static_cast<long>((wait + 30 * kMinuteMs) / (60 * kMinuteMs)), "hour");
    } else {
        when = Count(static_cast<long>((wait + kDayMs / 2) / kDayMs), "day");
    }
    return GradeName(grade) + ": next in " + when;
}

std::string DueCountAnnouncement(std::size_t due, std::string_view study) {
    return std::to_string(due) + (due == 1 ? " card is" : " cards are") + " due in " +
           std::string(study) + ".";
}

bool StartReview(Form1State& state, ReviewState& review, ProgressStore& store,
                 PlatformServices& platform, std::string_view study) {
    review.announcement.clear();
    if (ReportWhenStudyHasNoLines(state, platform)) {
        return false;
    }
    if (!store.CanRecord()) {
        platform.ShowMessage(store.WhyNot(), kProgressTitle);
        return false;
    }
    const TimeMs now = platform.CurrentTimeMs();
    review.study = std::string(study);
    review.scheduler = Scheduler(SchedulerFor(review.settings));
    review.cards = CardsOf(state.List1);
    review.progress.clear();
    review.firstCardOf.clear();
    review.firstCardOf.reserve(review.cards.size());

    std::vector<CardKey> keys;
    keys.reserve(review.cards.size());
    for (std::size_t i = 0; i < review.cards.size(); ++i) {
        if (review.firstCardOf.emplace(review.cards[i].key, i).second) {
            keys.push_back(review.cards[i].key);
        }
    }
    const std::vector<std::pair<CardKey, CardProgress>> known = store.ProgressOf(keys);
    review.progress.reserve(known.size());
    review.progress.insert(known.begin(), known.end());

    // Cards the study had when review last saw it that are gone now, and
    // cards it has now that were never graded: the second may be the first
    // edited. Only a card that went with progress has any to hand on, and
    // only its text is read back.
    const std::vector<RememberedCard> before = store.CardKeysLastSeen(study);
    std::vector<std::pair<CardKey, CardKey>> takeOvers;
    if (!SameCards(before, review.cards)) {
        std::vector<PlacedCard> newCards;
        std::vector<CardKey> newKeys;
        for (const CardKey& key : keys) {
            if (!review.progress.contains(key)) {
                const std::size_t index = review.firstCardOf[key];
                newCards.push_back({review.cards[index].text, static_cast<long>(index)});
                newKeys.push_back(key);
            }
        }
        if (!newCards.empty()) {
            std::vector<RememberedCard> gone;
            std::vector<CardKey> goneKeys;
            std::unordered_set<CardKey, CardKeyHash> seenGone;
            for (const RememberedCard& card : before) {
                if (!review.firstCardOf.contains(card.key) && seenGone.insert(card.key).second) {
                    gone.push_back(card);
                    goneKeys.push_back(card.key);
                }
            }
            const std::unordered_map<CardKey, CardProgress, CardKeyHash> progressOfGone = [&] {
                const auto found = store.ProgressOf(goneKeys);
                return std::unordered_map<CardKey, CardProgress, CardKeyHash>(found.begin(),
                                                                              found.end());
            }();
            std::erase_if(gone, [&](const RememberedCard& card) {
                return !progressOfGone.contains(card.key);
            });
            store.ReadTexts(study, gone);
            std::vector<PlacedCard> goneCards;
            goneCards.reserve(gone.size());
            for (const RememberedCard& card : gone) {
                goneCards.push_back({card.text, card.position});
            }
            for (const CardMatch& match : MatchEditedCards(newCards, goneCards)) {
                const CardKey& from = gone[match.goneCard].key;
                const CardKey& to = newKeys[match.newCard];
                review.progress.emplace(to, progressOfGone.at(from));
                takeOvers.emplace_back(from, to);
            }
        }
        if (const std::string why =
                store.RememberCards(study, before, Remembered(review.cards), takeOvers);
            !why.empty()) {
            // Review goes on: the cards taken over keep their progress
            // once graded; only the noting of them waits for a later start.
            platform.ShowMessage(why, kProgressTitle);
        }
    }

    const TimeMs dayStarts = LocalDays(now, 1).StartOf(0);
    review.queue =
        DueQueue(review.settings.newCardsPerDay, store.NewCardsBegunSince(study, dayStarts));
    review.dayEnds = LocalDays(now, 1).StartOf(1);
    std::vector<std::pair<TimeMs, std::size_t>> seen;
    seen.reserve(review.progress.size());
    for (const CardKey& key : keys) {
        const std::size_t index = review.firstCardOf[key];
        if (const auto found = review.progress.find(key); found != review.progress.end()) {
            seen.emplace_back(found->second.due, index);
        } else {
            review.queue.AddNew(index);
        }
    }
    review.queue.AddSeen(std::move(seen));
    review.on = true;
    review.announcement = DueCountAnnouncement(review.queue.DueCount(now), study);
    ShowNextCard(state, review, platform, now);
    return true;
}

void StopReview(Form1State& state, ReviewState& review) {
    review.on = false;
    review.cards.clear();
    review.progress.clear();
    review.firstCardOf.clear();
    review.queue = DueQueue(review.settings.newCardsPerDay);
    review.card.reset();
    review.linesShown = 0;
    review.announcement.clear();
    state.TxtCurrentListIndex = -1;
    state.TxtFortune.text = state.List1.Empty() ? std::string() : state.List1.Line(0);
    state.TxtFortune.backColor = kCyan;
    state.TxtFortune.visible = true;
}

void StepInReview(Form1State& state, ReviewState& review, PlatformServices& platform) {
    review.announcement.clear();
    if (!review.on) {
        return;
    }
    if (!review.card) {
        ShowNextCard(state, review, platform, platform.CurrentTimeMs());
        return;
    }
    if (review.AwaitingGrade()) {
        review.announcement = kGradePrompt;
        return;
    }
    ShowNextLineOfCard(state, review, platform);
}

GradeOutcome GradeInReview(Form1State& state, ReviewState& review, ProgressStore& store,
                           PlatformServices& platform, Grade grade) {
    review.announcement.clear();
    if (!review.on || !review.AwaitingGrade()) {
        return GradeOutcome::NotYet;
    }
    const TimeMs now = platform.CurrentTimeMs();
    const StudyCard& card = review.cards[*review.card];
    const auto found = review.progress.find(card.key);
    const CardProgress before = found != review.progress.end() ? found->second : CardProgress{};
    const CardProgress after = review.scheduler.Next(before, now, grade);
    const LoggedReview logged{card.key,          review.study, now,        grade,
                              after.elapsedDays, before.state, after.state};
    if (const std::string why = store.RecordGrade(logged, after); !why.empty()) {
        platform.ShowMessage(why, kProgressTitle);
        review.announcement = kGradePrompt;
        return GradeOutcome::Refused;
    }
    review.progress[card.key] = after;
    FollowTheDay(review, now);
    review.queue.Graded(*review.card, after.due);
    review.announcement = GradeAnnouncement(grade, after, now) + ".";
    ShowNextCard(state, review, platform, now);
    return GradeOutcome::Recorded;
}

void StartReviewAutoPlay(Form1State& state, ReviewState& review, PlatformServices& platform) {
    review.announcement.clear();
    if (ReportWhenStudyHasNoLines(state, platform)) {
        return;
    }
    LightAutoPlay(state);
    if (review.card && !review.AwaitingGrade()) {
        ShowNextLineOfCard(state, review, platform);
    }
}

void ReviewTimerTick(Form1State& state, ReviewState& review, PlatformServices& platform) {
    review.announcement.clear();
    // A card that waits for its grade holds the countdown where it is.
    if (review.card && !review.AwaitingGrade() && CountDownToStep(state)) {
        ShowNextLineOfCard(state, review, platform);
    } else if (!review.card && CountDownToStep(state)) {
        // Nothing was due: look again, as a step would.
        StepInReview(state, review, platform);
    }
    BlinkRunningLight(state);
}

void ApplyReviewSettings(ReviewState& review, const ReviewSettings& settings) {
    review.settings = settings;
    review.scheduler = Scheduler(SchedulerFor(settings));
    review.queue.SetNewCardsPerDay(settings.newCardsPerDay);
}

ProgressStatistics StudyStatistics(const ReviewState& review, ProgressStore& store, TimeMs now) {
    StatisticsTally tally(now);
    for (const auto& [key, index] : review.firstCardOf) {
        if (const auto found = review.progress.find(key); found != review.progress.end()) {
            tally.AddCard(found->second.state, found->second.due);
        } else {
            tally.AddNewCard();
        }
    }
    store.TallyReviews(tally, review.study);
    return tally.Result();
}

ProgressStatistics CurrentStudyStatistics(const Form1State& state, const ReviewState& review,
                                          ProgressStore& store, std::string_view study,
                                          TimeMs now) {
    if (review.on) {
        return StudyStatistics(review, store, now);
    }
    ReviewState looked;
    looked.study = std::string(study);
    looked.cards = CardsOf(state.List1);
    std::vector<CardKey> keys;
    for (std::size_t i = 0; i < looked.cards.size(); ++i) {
        if (looked.firstCardOf.emplace(looked.cards[i].key, i).second) {
            keys.push_back(looked.cards[i].key);
        }
    }
    for (auto& [key, progress] : store.ProgressOf(keys)) {
        looked.progress.emplace(key, progress);
    }
    return StudyStatistics(looked, store, now);
}

}  // namespace larkspan
