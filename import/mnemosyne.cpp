// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <map>
#include <set>

#include "import/html_text.h"
#include "import/readers.h"
#include "import/xml_reading.h"

namespace larkspan {

namespace {

// The entries of Mnemosyne's log (openSM2sync's EventTypes) that an
// export holds: a fact's data, and the cards made from it.
constexpr int kAddedCard = 6;
constexpr int kAddedFact = 16;

// Built from two kinds of log entry that may come in either order: the fact's own entry fills the
// fields, a card's entry fills the type.
struct Fact {
    std::vector<std::pair<std::string, std::string>> fields;  // in the file's order
    std::string cardType;  // of its first card; empty while it has none
};

// The first field of that name wins. A key the fact lacks gives the same empty text as a field
// that is there but blank.
std::string Field(const Fact& fact, std::string_view key) {
    for (const auto& [name, value] : fact.fields) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

// Mnemosyne's cloze: "[text]" or "[text:hint]" hidden, the rest shown.
std::string Cloze(std::string_view text, bool reveal) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('[', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
        // A "[" that is never closed hides nothing: it and all the text after it are copied as
        // they stand.
        if (close == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        // The last colon parts text from hint, so "[10:30:time]" hides "10:30" with the hint
        // "time". Without a colon the position is npos, and substr(0, npos) below gives the whole
        // inside.
        const std::size_t colon = inside.rfind(':');
        if (reveal) {
            out.append(inside.substr(0, colon));
        } else {
            // "The [cat:animal] sat" asks "The [animal] sat" and answers "The cat sat"; without a
            // hint the question shows "[...]".
            out.append("[")
                .append(colon == std::string_view::npos ? "..." : inside.substr(colon + 1))
                .append("]");
        }
        at = close + 1;
    }
    return out;
}

// A fact as one card, whichever of its cards (the two sides of a
// both-ways card, a word's recognition and production) Mnemosyne made:
// its first field asks, its others answer, as Mnemosyne's card types
// order them.
ImportedCard FactCard(const Fact& fact, Tally& leftOut) {
    ImportedCard card;
    // Only what stands before "::" chooses the layout, so "3::verbs" is laid out as "3". Without
    // "::" the whole type is kept.
    const std::string type = fact.cardType.substr(0, fact.cardType.find("::"));
    if (type == "5") {
        const std::string text = Field(fact, "text");
        AddHtmlSide(Cloze(text, false), card.question, card.questionPictures, leftOut);
        // Both sides come from the same field, so its pictures are already on the question; those
        // met again in the answer are dropped.
        std::vector<std::string> ignoredPictures;
        AddHtmlSide(Cloze(text, true), card.answers, ignoredPictures, leftOut);
        return card;
    }
    std::vector<std::string> order;
    if (type == "1" || type == "2") {
        order = {"f", "b"};
    } else if (type == "3") {
        order = {"f", "p_1", "m_1", "n"};
    } else if (type == "6") {
        order = {"f", "m_1", "p_1", "n"};
    } else if (type == "4") {
        order = {"loc", "blank", "marked"};
        leftOut.Add("map locations (pictures marked on a map)");
    }
    // A type not listed above, the "?" of a card without one included, takes the fields as the
    // file orders them, the first as the question.
    if (order.empty()) {
        for (const auto& field : fact.fields) {
            order.push_back(field.first);
        }
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string value = Field(fact, order[i]);
        if (i == 0) {
            AddHtmlSide(value, card.question, card.questionPictures, leftOut);
        } else {
            AddHtmlSide(value, card.answers, card.answerPictures, leftOut);
        }
    }
    return card;
}

std::string Attribute(const QXmlStreamReader& reader, QStringView name) {
    return Utf8(reader.attributes().value(name.toString()));
}

}  // namespace

// Works in two passes. The log is first gathered into facts by their id, since a card's entry may
// stand before or after its fact's; only when the whole file has been read without error are the
// facts turned into cards, in the order their own entries first appeared.
ImportedSource ReadMnemosyneXml(std::string_view xml, std::string_view title, MediaLookup media) {
    ImportedSource source;
    source.format = "Mnemosyne cards";
    const QByteArray data = XmlBytes(xml);
    QXmlStreamReader reader;
    StartXml(reader, data);
    // False comes back both for broken XML and for a document without a root, so the reader's
    // error state decides which message is thrown.
    if (!reader.readNextStartElement() || reader.name() != u"openSM2sync") {
        if (reader.hasError()) {
            ThrowXmlError(reader, "Mnemosyne");
        }
        throw ImportError(
            "this is not Mnemosyne's cards.xml: its root element is not "
            "<openSM2sync>");
    }
    std::map<std::string, Fact> facts;
    std::vector<std::string> order;
    // Kept apart from the map because a card's entry can create an id there before its fact is
    // read; finding the id in the map would not show that it has a place in the order.
    std::set<std::string> seen;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"log") {
            // Each branch of this loop has to use up its element to the end, or the next call
            // would step into its children and take them for log entries.
            reader.skipCurrentElement();
            continue;
        }
        // A missing type, or one that is no number, becomes 0, which matches neither kind and is
        // skipped.
        const int type = reader.attributes().value(QStringLiteral("type")).toInt();
        const std::string id = Attribute(reader, u"o_id");
        if (type == kAddedFact) {
            Fact fact;
            while (reader.readNextStartElement()) {
                std::string key = Utf8(reader.name());
                // Keys that start with a digit are written with "___" before them.
                if (key.starts_with("___")) {
                    key.erase(0, 3);
                }
                fact.fields.emplace_back(std::move(key), ElementText(reader));
            }
            if (seen.insert(id).second) {
                order.push_back(id);
            }
            // The assignment replaces the whole fact, so a type set by an earlier card entry is
            // saved and put back. For a repeated id the later fields win, while the place in the
            // order stays the first one.
            const std::string cardType = facts[id].cardType;
            facts[id] = std::move(fact);
            facts[id].cardType = cardType;
        } else if (type == kAddedCard) {
            const std::string factId = Attribute(reader, u"fact");
            // Looking the id up creates an empty fact if none was read yet. Only the first card
            // sets the type. An id whose fact never comes stays out of the order and so makes no
            // card.
            if (Fact& fact = facts[factId]; fact.cardType.empty()) {
                fact.cardType = Attribute(reader, u"card_t");
                if (fact.cardType.empty()) {
                    // Marks that a card exists though it names no type; left empty, the fact would
                    // be dropped below as one without a card.
                    fact.cardType = "?";
                }
            }
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loop ends alike at the root's end and at broken XML, so without this check a file cut
    // short would pass for a complete one.
    if (reader.hasError()) {
        ThrowXmlError(reader, "Mnemosyne");
    }
    ImportedDeck deck;
    deck.title = title;
    for (const std::string& id : order) {
        // Counts facts, not cards, and before the check below, so dropped facts are in the number
        // too.
        ++source.entries;
        const Fact& fact = facts[id];
        if (fact.cardType.empty()) {
            source.droppedEntries.Add("facts without a card");
            continue;
        }
        deck.cards.push_back(FactCard(fact, source.leftOut));
    }
    source.decks.push_back(std::move(deck));
    source.media = std::move(media);
    return source;
}

ImportedSource ReadMnemosyneCards(std::shared_ptr<ZipArchive> archive, std::string_view fileTitle) {
    std::string title(fileTitle);
    if (const std::optional<std::string> metadata = archive->Read("METADATA")) {
        std::size_t at = 0;
        while (at < metadata->size()) {
            // A last line without a line end gives npos, which the minimum turns into the text's
            // size; the step past it then ends the loop.
            const std::size_t end = std::min(metadata->find('\n', at), metadata->size());
            const std::string line = metadata->substr(at, end - at);
            if (line.starts_with("card_set_name:")) {
                // 14 is the length of "card_set_name:". Blanks and a carriage return are cut from
                // the end, and a name with nothing left keeps the title found so far.
                std::string name = line.substr(14);
                while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) {
                    name.pop_back();
                }
                if (!name.empty()) {
                    title = std::move(name);
                }
            }
            at = end + 1;
        }
    }
    // Pictures are named as Mnemosyne's media folder holds them, which may
    // have folders of its own; a name that climbs out of it is no picture
    // of the set's.
    MediaLookup media = [archive](std::string_view name) -> std::optional<std::string> {
        const std::string member(name);
        // The lambda holds its own share of the archive, so pictures can still be looked up after
        // this function returns. Any ".." refuses the name, even inside a word such as "a..b.png".
        if (member.empty() || member.starts_with("/") || member.find("..") != std::string::npos ||
            member.find('\\') != std::string::npos) {
            return std::nullopt;
        }
        return archive->Read(member);
    };
    return ReadMnemosyneXml(*archive->Read("cards.xml"), title, std::move(media));
}

}  // namespace larkspan
