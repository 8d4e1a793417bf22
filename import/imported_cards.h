// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkspan {

// What every reader of another program's file makes of it, before it is
// written as studies: decks of cards in plain UTF-8 text, with what could
// not become a card counted by why.

struct ImportedCard {
    // The question's lines, shown as one step; each answer line is a step.
    std::vector<std::string> question;
    std::vector<std::string> answers;
    // Pictures by the name the card gives them in its file, shown after
    // the question's text or after the answers.
    std::vector<std::string> questionPictures;
    std::vector<std::string> answerPictures;
};

struct ImportedDeck {
    std::string title;
    std::vector<ImportedCard> cards;
};

// Counts by what was counted, in the order first met, so that a summary
// reads in the order of the file.
class Tally {
public:
    void Add(std::string_view what, long count = 1);
    void AddAll(const Tally& other);
    long Total() const;
    long Count(std::string_view what) const;
    bool Empty() const { return items_.empty(); }
    const std::vector<std::pair<std::string, long>>& Items() const { return items_; }

private:
    std::vector<std::pair<std::string, long>> items_;
};

// The bytes of a picture by the name a card gives it; nothing when the
// file holds none by that name, or only one that cannot be read safely.
using MediaLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct ImportedSource {
    std::string format;  // for the summary: "KVTML", "Anki package", ...
    std::vector<ImportedDeck> decks;
    // The notes, entries or rows the file holds: each became one card or
    // is counted in droppedEntries.
    long entries = 0;
    Tally droppedEntries;
    // What cards held that a study cannot show (sounds, scripts,
    // conjugations), counted but not written.
    Tally leftOut;
    MediaLookup media;
};

// A file that cannot be imported at all, with the words that say why.
// Thrown inside the readers only; ImportFiles turns it into the summary's
// message for that file.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The card of a question and its answers, text alone.
ImportedCard TextCard(std::string question, std::vector<std::string> answers);

// Whether a card can be written: it needs something to ask. A card with
// nothing to answer is a question alone, as a word list of a hangman game
// or a one-column table has them. `why` is set to the reason a card cannot.
bool CardIsComplete(const ImportedCard& card, std::string& why);

}  // namespace larkspan
