// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "review/review.h"

#include <unordered_map>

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
    state.TxtCurrentListIndex = review.shownLines[review.linesShown] - 1;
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
        review.shownLines = ShownLines(state.List1, review.cards[*review.card]);
        ShowNextLineOfCard(state, review, platform);
        return;
    }
    review.shownLines.clear();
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

// The cards of a study's notes whose place holds another card now, or none.
struct MovedCards {
    std::vector<CardKey> keys;
    std::vector<std::size_t> places;  // in the notes
    CardIndex index;                  // of keys
};

// Gives each of `newCards` (the first cards of their keys that have no
// progress, at `newIndices` of the study's cards) the progress of the card
// that went that it is, edited, if any, and notes each such pair in
// `takeOvers`. Only a card of the notes whose place holds another card now
// can have gone.
void TakeOverEditedCards(const LineList& lines, ReviewState& review, ProgressStore& store,
                         std::string_view study, const SeenStudy& before, const MovedCards& moved,
                         std::vector<PlacedCard>& newCards,
                         const std::vector<std::size_t>& newIndices,
                         std::vector<std::pair<CardKey, CardKey>>& takeOvers) {
    // The cards that went, each key once, and the due of each that has
    // progress: noted with the study, unless it changed since.
    std::vector<RememberedCard> gone;
    std::vector<TimeMs> goneDue;
    for (std::size_t i = 0; i < moved.keys.size(); ++i) {
        const CardKey& key = moved.keys[i];
        if (moved.index.IsFirst(i) && !review.firstCards.Find(review.cards, key)) {
            const std::size_t place = moved.places[i];
            gone.push_back({static_cast<long>(place), key, {}});
            goneDue.push_back(before.whole ? before.dues[place] : kNoProgress);
        }
    }
    if (before.whole) {
        std::vector<CardKey> changedKeys;
        changedKeys.reserve(before.changedSince.size());
        for (const auto& [key, due] : before.changedSince) {
            changedKeys.push_back(key);
        }
        const CardIndex changedIndex(changedKeys);
        for (std::size_t i = 0; i < gone.size(); ++i) {
            if (const auto at = changedIndex.Find(changedKeys, gone[i].key)) {
                goneDue[i] = before.changedSince[*at].second;
            }
        }
    } else {
        std::vector<CardKey> goneKeys;
        goneKeys.reserve(gone.size());
        for (const RememberedCard& card : gone) {
            goneKeys.push_back(card.key);
        }
        const CardIndex goneIndex(goneKeys);
        for (const auto& [key, progress] : store.ProgressOf(goneKeys)) {
            if (const auto at = goneIndex.Find(goneKeys, key)) {
                goneDue[*at] = progress.due;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < gone.size(); ++i) {
        if (goneDue[i] != kNoProgress) {
            gone[kept] = std::move(gone[i]);
            goneDue[kept] = goneDue[i];
            ++kept;
        }
    }
    gone.resize(kept);
    goneDue.resize(kept);
    if (gone.empty()) {
        return;
    }

    store.ReadTexts(study, gone);
    std::vector<PlacedCard> goneCards;
    goneCards.reserve(gone.size());
    for (const RememberedCard& card : gone) {
        goneCards.push_back({card.text, card.position});
    }
    for (std::size_t i = 0; i < newCards.size(); ++i) {
        newCards[i].text = NormalisedCardText(lines, review.cards[newIndices[i]]);
    }
    for (const CardMatch& match : MatchEditedCards(newCards, goneCards)) {
        const std::size_t card = newIndices[match.newCard];
        review.due[card] = goneDue[match.goneCard];
        takeOvers.emplace_back(gone[match.goneCard].key, review.cards[card].key);
    }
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
    // The notes first: a part of the study whose lines are as they were
    // then has its cards' keys from them.
    const SeenStudy before = store.ReadSeenStudy(study);
    StudyCards read = ReadStudyCards(
        state.List1, before.whole ? KnownCards{before.keys, before.prints} : KnownCards{});
    review.cards = std::move(read.cards);
    review.firstCards = CardIndex(review.cards);
    review.tookOverFrom.clear();
    const std::vector<StudyCard>& cards = review.cards;
    const std::size_t count = cards.size();
    std::vector<TimeMs>& due = review.due;
    due.assign(count, kNoProgress);

    // A card in the place it had when review last saw the study has its
    // due from the notes. Of the others, a few when the study was edited
    // here and there, a card that moved has the due of its old place, and a
    // card new to the study, or each card of a study never noted, the
    // store's.
    MovedCards moved;
    std::vector<std::size_t> unplaced;  // first cards of their keys, out of their places
    for (std::size_t i = 0; i < count; ++i) {
        const bool inPlace = i < before.keys.size() && before.keys[i] == cards[i].key;
        if (!inPlace && i < before.keys.size()) {
            moved.keys.push_back(before.keys[i]);
            moved.places.push_back(i);
        }
        if (inPlace && before.whole) {
            due[i] = before.dues[i];
            if (!review.firstCards.IsFirst(i)) {
                due[*review.firstCards.Find(cards, cards[i].key)] = before.dues[i];
            }
        } else if (review.firstCards.IsFirst(i)) {
            unplaced.push_back(i);
        }
    }
    for (std::size_t place = count; place < before.keys.size(); ++place) {
        moved.keys.push_back(before.keys[place]);
        moved.places.push_back(place);
    }
    const bool unchanged =
        before.keys.size() == count && moved.keys.empty() && before.prints == read.prints;
    moved.index = CardIndex(moved.keys);
    std::vector<CardKey> unknown;
    std::vector<std::size_t> unknownCards;
    for (const std::size_t i : unplaced) {
        if (before.whole) {
            if (const auto was = moved.index.Find(moved.keys, cards[i].key)) {
                due[i] = before.dues[moved.places[*was]];
                continue;
            }
            if (due[i] != kNoProgress) {
                continue;  // from another card of its key that kept its place
            }
        }
        unknown.push_back(cards[i].key);
        unknownCards.push_back(i);
    }
    if (!unknown.empty()) {
        const CardIndex unknownIndex(unknown);
        for (const auto& [key, progress] : store.ProgressOf(unknown)) {
            if (const auto at = unknownIndex.Find(unknown, key)) {
                due[unknownCards[*at]] = progress.due;
            }
        }
    }
    for (const auto& [key, changed] : before.changedSince) {
        if (const auto at = review.firstCards.Find(cards, key)) {
            due[*at] = changed;
        }
    }

    // Cards the study had when review last saw it that are gone now, and
    // cards it has now that were never graded: the second may be the first
    // edited. Only a card that went with progress has any to hand on, and
    // only its text is read back.
    std::vector<std::pair<CardKey, CardKey>> takeOvers;
    if (!unchanged) {
        std::vector<PlacedCard> newCards;
        std::vector<std::size_t> newIndices;
        for (std::size_t i = 0; i < count; ++i) {
            if (review.firstCards.IsFirst(i) && due[i] == kNoProgress) {
                newCards.push_back({{}, static_cast<long>(i)});
                newIndices.push_back(i);
            }
        }
        if (!newCards.empty()) {
            TakeOverEditedCards(state.List1, review, store, study, before, moved, newCards,
                                newIndices, takeOvers);
        }
    }

    // The notes are written when the cards changed, and when so many
    // changes to their progress have come since that reading them each
    // time costs more than noting them anew.
    constexpr std::size_t kChangesNotedAgain = 256;
    const bool duesToo = !before.whole || before.changedSince.size() > kChangesNotedAgain;
    if (!unchanged || duesToo) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!review.firstCards.IsFirst(i)) {
                due[i] = due[*review.firstCards.Find(cards, cards[i].key)];
            }
        }
        const StudyNote note{
            cards,
            read.prints,
            due,
            before.changes,
            [&](std::size_t place) { return NormalisedCardText(state.List1, cards[place]); },
            duesToo};
        if (const std::string why = store.RememberCards(study, before, note, takeOvers);
            !why.empty()) {
            // Review goes on: the cards taken over keep their progress
            // once graded; only the noting of them waits for a later start.
            for (const auto& [from, to] : takeOvers) {
                review.tookOverFrom.emplace(to, from);
            }
            platform.ShowMessage(why, kProgressTitle);
        }
    }

    const TimeMs dayStarts = LocalDays(now, 1).StartOf(0);
    review.queue =
        DueQueue(review.settings.newCardsPerDay, store.NewCardsBegunSince(study, dayStarts));
    review.dayEnds = LocalDays(now, 1).StartOf(1);
    std::vector<std::pair<TimeMs, std::size_t>> seen;
    seen.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!review.firstCards.IsFirst(i)) {
            continue;
        }
        if (due[i] != kNoProgress) {
            seen.emplace_back(due[i], i);
        } else {
            review.queue.AddNew(i);
        }
    }
    review.queue.AddSeen(std::move(seen), review.dayEnds);
    review.on = true;
    review.announcement = DueCountAnnouncement(review.queue.DueCount(now), study);
    ShowNextCard(state, review, platform, now);
    return true;
}

void StopReview(Form1State& state, ReviewState& review) {
    review.on = false;
    review.cards.clear();
    review.firstCards = CardIndex();
    review.due.clear();
    review.tookOverFrom.clear();
    review.queue = DueQueue(review.settings.newCardsPerDay);
    review.card.reset();
    review.shownLines.clear();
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
    // As the store has it: another copy of the program may have graded it
    // since review turned on.
    std::optional<CardProgress> known = store.ProgressOf(card.key);
    if (const auto from = review.tookOverFrom.find(card.key);
        !known && from != review.tookOverFrom.end()) {
        known = store.ProgressOf(from->second);
    }
    const CardProgress before = known.value_or(CardProgress{});
    const CardProgress after = review.scheduler.Next(before, now, grade);
    const LoggedReview logged{card.key,          review.study, now,        grade,
                              after.elapsedDays, before.state, after.state};
    if (const std::string why = store.RecordGrade(logged, after); !why.empty()) {
        platform.ShowMessage(why, kProgressTitle);
        review.announcement = kGradePrompt;
        return GradeOutcome::Refused;
    }
    review.due[*review.card] = after.due;
    review.tookOverFrom.erase(card.key);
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
    std::vector<CardKey> keys;
    for (std::size_t i = 0; i < review.cards.size(); ++i) {
        if (review.firstCards.IsFirst(i)) {
            keys.push_back(review.cards[i].key);
        }
    }
    std::vector<CardKey> asked = keys;
    for (const auto& [to, from] : review.tookOverFrom) {
        asked.push_back(from);
    }
    const std::unordered_map<CardKey, CardProgress, CardKeyHash> progress = [&] {
        const auto found = store.ProgressOf(asked);
        return std::unordered_map<CardKey, CardProgress, CardKeyHash>(found.begin(), found.end());
    }();
    StatisticsTally tally(now);
    for (const CardKey& key : keys) {
        auto found = progress.find(key);
        if (const auto from = review.tookOverFrom.find(key);
            found == progress.end() && from != review.tookOverFrom.end()) {
            found = progress.find(from->second);
        }
        if (found != progress.end()) {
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
    looked.firstCards = CardIndex(looked.cards);
    return StudyStatistics(looked, store, now);
}

}  // namespace larkspan
