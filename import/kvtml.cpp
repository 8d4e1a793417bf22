// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <map>
#include <set>

#include "import/readers.h"
#include "import/xml_reading.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Reads KVTML vocabulary files of versions 1 and 2 into decks of cards. ReadKvtml tells the
// version from the root element and has ReadVersion1 or ReadVersion2 fill one Document, so that
// the steps after it are the same for both. In it, entries are kept by id with their file order
// beside them, and lessons hold only ids. The ids are then resolved into a deck for each lesson,
// or a single deck, with CardOf making the cards. The XML is read in one forward pass, so each
// function must leave the reader at the end of its element.
struct Translation {
    std::string text;
    std::string comment;
    std::vector<std::string> images;
};

struct Entry {
    // Sorted by the translation's id: the one with the lowest id asks, wherever it stands in the
    // entry.
    std::map<int, Translation> translations;
};

struct Lesson {
    std::string name;
    std::vector<int> entries;
};

struct Document {
    std::string title;
    // How many languages the file has: its <identifier> elements in version 2, the most
    // translations found in one entry in version 1. CardOf needs it to know a list of words with
    // hints.
    int identifiers = 0;
    // The map sorts by id, which need not be the order of the file; `order` keeps that.
    std::map<int, Entry> entries;
    std::vector<int> order;  // the entries in file order
    std::vector<Lesson> lessons;
};

std::string Trimmed(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) {
        return {};
    }
    // Since a first character that is not blank was found, a last one exists too, so this search
    // cannot fail and the length is at least 1.
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

int IdOf(const QXmlStreamReader& reader, std::string_view attribute = "id") {
    bool ok = false;
    const int id =
        reader.attributes()
            .value(QString::fromUtf8(attribute.data(), static_cast<qsizetype>(attribute.size())))
            .toInt(&ok);
    // -1 stands for an attribute that is missing or no whole number. toInt alone would give 0,
    // which can be a real id.
    return ok ? id : -1;
}

// What a translation holds that a study cannot show, by the element's name.
std::string_view LeftOutName(QStringView element) {
    if (element == u"sound") {
        return "sounds";
    }
    if (element == u"conjugation") {
        return "conjugations";
    }
    if (element == u"multiplechoice") {
        return "multiple-choice distractors";
    }
    if (element == u"comparison") {
        return "comparisons";
    }
    if (element == u"pronunciation") {
        return "pronunciations";
    }
    if (element == u"example") {
        return "examples";
    }
    if (element == u"paraphrase") {
        return "paraphrases";
    }
    if (element == u"synonym" || element == u"antonym" || element == u"falsefriend") {
        return "synonyms, antonyms and false friends";
    }
    // An empty name tells the caller that the element is not one to count.
    return {};
}

void ReadTranslation(QXmlStreamReader& reader, Translation& translation, Tally& leftOut) {
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"text") {
            translation.text = Trimmed(ElementText(reader));
        } else if (name == u"comment") {
            translation.comment = Trimmed(ElementText(reader));
        } else if (name == u"image") {
            // Images add up in file order, unlike text and comment, where a later element replaces
            // an earlier one. A blank one names no file and is passed over.
            if (std::string image = Trimmed(ElementText(reader)); !image.empty()) {
                translation.images.push_back(std::move(image));
            }
        } else {
            const std::string_view what = LeftOutName(name);
            const std::string text = Trimmed(ElementText(reader));
            if (!what.empty() && (!text.empty() || name == u"conjugation")) {
                leftOut.Add(what);
            }
        }
    }
}

void ReadEntry(QXmlStreamReader& reader, Document& document, Tally& leftOut) {
    const int id = IdOf(reader);
    Entry entry;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"translation") {
            const int translationId = IdOf(reader);
            ReadTranslation(reader, entry.translations[translationId], leftOut);
        } else {
            reader.skipCurrentElement();
        }
    }
    // An id met again keeps its first place in `order` and takes the later content, so `order`
    // names each id once and no entry makes two cards.
    if (!document.entries.contains(id)) {
        document.order.push_back(id);
    }
    document.entries[id] = std::move(entry);
}

// Reads one lesson and, by recursion, the lessons inside it, each stored as a Lesson of its own.
// `parent` is the full name of the container around it, so C inside B inside A is stored as "A - B
// - C". An entry belongs to the container that names it directly; the outer ones do not collect
// it.
void ReadContainer(QXmlStreamReader& reader, Document& document, const std::string& parent) {
    Lesson lesson;
    std::vector<QByteArray> nested;
    // The place is taken before the children are read, so a lesson stands before those nested in
    // it. It is kept as an index because the recursion adds to the vector, which may move its
    // elements and would leave a reference dangling.
    const std::size_t index = document.lessons.size();
    document.lessons.emplace_back();
    while (reader.readNextStartElement()) {
        if (reader.name() == u"name") {
            lesson.name = Trimmed(ElementText(reader));
        } else if (reader.name() == u"entry") {
            lesson.entries.push_back(IdOf(reader));
            reader.skipCurrentElement();
        } else if (reader.name() == u"container") {
            ReadContainer(reader, document,
                          parent.empty() ? lesson.name : parent + " - " + lesson.name);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (!parent.empty()) {
        lesson.name = parent + " - " + lesson.name;
    }
    document.lessons[index] = std::move(lesson);
}

// KVTML 2: <information>, <identifiers>, <entries>, <lessons>.
void ReadVersion2(QXmlStreamReader& reader, Document& document, Tally& leftOut) {
    // readNextStartElement stays within the current element and returns false at its end, so each
    // loop handles one level. That holds only if every child is read to its end or skipped;
    // otherwise the next call would go down into the child.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"information") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"title") {
                    document.title = Trimmed(ElementText(reader));
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (name == u"identifiers") {
            while (reader.readNextStartElement()) {
                document.identifiers += reader.name() == u"identifier";
                reader.skipCurrentElement();
            }
        } else if (name == u"entries") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"entry") {
                    ReadEntry(reader, document, leftOut);
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (name == u"lessons") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"container") {
                    ReadContainer(reader, document, {});
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

// KVTML 1, of KVocTrain: <e m="lesson"><o>original</o><t>translation</t></e>,
// the lessons named in <lesson><desc no="N">.
void ReadVersion1(QXmlStreamReader& reader, Document& document, Tally& leftOut) {
    document.title = Trimmed(Utf8(reader.attributes().value(QStringLiteral("title"))));
    // Names and entries are gathered apart and joined by lesson number after the loop, so it does
    // not matter which come first in the file.
    std::map<int, std::string> lessonNames;
    std::map<int, std::vector<int>> lessonEntries;
    int next = 0;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"lesson") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"desc") {
                    const int number = IdOf(reader, "no");
                    lessonNames[number] = Trimmed(ElementText(reader));
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (reader.name() == u"e") {
            const int lesson = IdOf(reader, "m");
            Entry entry;
            int translation = 0;
            while (reader.readNextStartElement()) {
                if (reader.name() == u"o" || reader.name() == u"t") {
                    // Translations are numbered as they come: with <o> first it gets 0 and asks,
                    // and the <t> elements get 1 and on and answer.
                    entry.translations[translation++].text = Trimmed(ElementText(reader));
                } else {
                    if (reader.name() == u"conjugation") {
                        leftOut.Add("conjugations");
                    }
                    reader.skipCurrentElement();
                }
            }
            // An entry with one <o> and two <t> gives 3; the highest such count stands for the
            // number of languages.
            document.identifiers = std::max(document.identifiers, translation);
            // Entries are numbered 0, 1, 2 and on in file order, to serve as the ids that lessons
            // refer to.
            const int id = next++;
            document.order.push_back(id);
            document.entries[id] = std::move(entry);
            // An entry without a usable m, for which IdOf gives -1, or with m="0" joins no lesson.
            if (lesson > 0) {
                lessonEntries[lesson].push_back(id);
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // The map puts the lessons in order of their numbers. Only numbers that some entry uses are in
    // it, and one without a name becomes "Lesson 3", say.
    for (auto& [number, entries] : lessonEntries) {
        const auto name = lessonNames.find(number);
        document.lessons.push_back({name != lessonNames.end() && !name->second.empty()
                                        ? name->second
                                        : "Lesson " + std::to_string(number),
                                    std::move(entries)});
    }
}

// One language: the hangman lists of KHangMan and the like, a word and
// its hint. The hint asks and the word answers. More languages: the first
// translation asks and the others answer.
ImportedCard CardOf(const Entry& entry, int identifiers) {
    ImportedCard card;
    // The empty card is refused later by CardIsComplete as "nothing to ask", so the entry is still
    // accounted for in the summary.
    if (entry.translations.empty()) {
        return card;
    }
    const Translation& first = entry.translations.begin()->second;
    // Both tests are needed. In a file of two languages, an entry with a single translation is a
    // pair lacking its other half: its word asks, even if it has a comment.
    if (identifiers <= 1 && entry.translations.size() == 1) {
        if (!first.comment.empty()) {
            card.question.push_back(first.comment);
            card.answers.push_back(first.text);
            card.answerPictures = first.images;
        } else {
            // Without a hint the word has nothing to answer to, so it stands as a question alone.
            card.question.push_back(first.text);
            card.questionPictures = first.images;
        }
        return card;
    }
    card.question.push_back(first.text);
    card.questionPictures = first.images;
    for (auto it = std::next(entry.translations.begin()); it != entry.translations.end(); ++it) {
        // An empty text makes no answer, but the pictures of that translation are still taken
        // below.
        if (!it->second.text.empty()) {
            card.answers.push_back(it->second.text);
        }
        card.answerPictures.insert(card.answerPictures.end(), it->second.images.begin(),
                                   it->second.images.end());
    }
    return card;
}

}  // namespace

ImportedSource ReadKvtml(std::string_view bytes, std::string_view fileTitle,
                         const fs::path& folder) {
    ImportedSource source;
    source.format = "KVTML";
    const QByteArray data = XmlBytes(bytes);
    QXmlStreamReader reader;
    StartXml(reader, data);
    Document document;
    if (!reader.readNextStartElement() || reader.name() != u"kvtml") {
        // No root element can mean broken XML or merely another kind of file. The parser's error
        // is the more exact one, so it goes first.
        if (reader.hasError()) {
            ThrowXmlError(reader, "KVTML");
        }
        throw ImportError("this is not a KVTML file: its root element is not <kvtml>");
    }
    const bool version2 = reader.attributes().value(QStringLiteral("version")).startsWith(u"2");
    if (version2) {
        ReadVersion2(reader, document, source.leftOut);
    } else {
        ReadVersion1(reader, document, source.leftOut);
    }
    // The reading loops also end when readNextStartElement meets an error. Without this test a
    // file cut off in the middle would be imported as far as it goes, with no word about the rest.
    if (reader.hasError()) {
        ThrowXmlError(reader, "KVTML");
    }
    const std::string title = document.title.empty() ? std::string(fileTitle) : document.title;
    // Each entry in the first lesson that holds it; lessons that hold none
    // of the entries make no study.
    std::map<int, std::size_t> lessonOf;
    // The pointers stay good because document.lessons no longer changes from here on.
    std::vector<const Lesson*> lessons;
    for (const Lesson& lesson : document.lessons) {
        bool holdsAny = false;
        for (int id : lesson.entries) {
            if (document.entries.contains(id) && !lessonOf.contains(id)) {
                // This is the place the lesson is about to get, since holdsAny has it pushed after
                // the loop. With A holding 1 and 2 and B holding 2 and 3, entry 2 goes to A and B
                // keeps 3; had B held only 2, it would make no study.
                lessonOf[id] = lessons.size();
                holdsAny = true;
            }
        }
        if (holdsAny) {
            lessons.push_back(&lesson);
        }
    }
    const bool perLesson = lessons.size() > 1;
    // One deck more than there are lessons: the last bears the plain title and takes the entries
    // of no lesson. With one lesson or none, everything goes into that single deck and the
    // lesson's name is not used.
    std::vector<ImportedDeck> decks(perLesson ? lessons.size() + 1 : 1);
    decks.back().title = title;
    if (perLesson) {
        for (std::size_t i = 0; i < lessons.size(); ++i) {
            decks[i].title = lessons[i]->name.empty() ? title : title + " - " + lessons[i]->name;
        }
    }
    // Cards follow the order of the entries in the file, not the order in which a lesson lists
    // them.
    for (int id : document.order) {
        ++source.entries;
        const auto lesson = lessonOf.find(id);
        ImportedDeck& deck =
            perLesson && lesson != lessonOf.end() ? decks[lesson->second] : decks.back();
        deck.cards.push_back(CardOf(document.entries[id], document.identifiers));
    }
    for (ImportedDeck& deck : decks) {
        // The last deck stays empty when every entry has a lesson, and is then left out.
        if (!deck.cards.empty()) {
            source.decks.push_back(std::move(deck));
        }
    }
    source.media = PicturesBeside(folder);
    return source;
}

}  // namespace larkspan
