// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include <map>
#include <memory>
#include <sqlite3.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "import/html_text.h"
#include "import/protobuf_fields.h"
#include "import/readers.h"
#include "import/zstd_data.h"

namespace larkspan {

namespace {

// Anki's package versions, from the "meta" member (PackageMetadata):
// without one, a package is of the first two.
constexpr std::uint64_t kLatestPackage = 3;
// Notetype.Config.kind: 1 is a cloze note type; 0, normal, is left out.
constexpr std::uint32_t kKindField = 1;
constexpr std::uint64_t kClozeKind = 1;
// What the older collection of a newer package holds instead of cards.
constexpr std::string_view kUpdateNotice = "update to the latest Anki version";

// Schema 18 joins a deck's levels with this; Anki shows them with "::".
constexpr char kDeckLevelSeparator = '\x1f';
// The same character also parts a note's fields, which the notes table keeps together in one
// column, flds.
constexpr char kFieldSeparator = '\x1f';

// The default stands for a normal note: only a type found to be cloze is ever marked, so a missing
// or unreadable kind falls back to plain question and answer.
struct NoteType {
    bool cloze = false;
};

// Closes the connection on any way out, a thrown ImportError included. Statements must be
// finalized before this runs, as sqlite3_close refuses a connection that still has one. Closing
// null does nothing.
struct Database {
    sqlite3* db = nullptr;
    ~Database() { sqlite3_close(db); }
};

// The message comes from the connection's latest error, so call this before anything else uses the
// connection. The text is copied into the exception before unwinding closes db.
[[noreturn]] void DatabaseError(sqlite3* db, std::string_view doing) {
    throw ImportError("the Anki collection cannot be read (" + std::string(doing) +
                      "): " + sqlite3_errmsg(db) + "; the file may be damaged or cut short");
}

// Each row of a query, its columns as text or bytes.
template <typename Each>
void ForEachRow(sqlite3* db, const char* query, Each each) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &raw, nullptr) != SQLITE_OK) {
        DatabaseError(db, "reading its tables");
    }
    // Finalizes the statement even when the callback throws. A failed prepare leaves raw null, so
    // the throw above has nothing to release.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw,
                                                                               sqlite3_finalize);
    int status;
    while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
        each(raw);
    }
    // The loop ends at anything that is not a row, and only SQLITE_DONE means the end of the
    // table. Damage met halfway shows up here, after the callback has already had the rows before
    // it.
    if (status != SQLITE_DONE) {
        DatabaseError(db, "reading its rows");
    }
}

// The blob is asked for before its size, the order SQLite wants, since fetching it may convert the
// value. The explicit size keeps zero bytes inside the data; NULL and empty values both give an
// empty string.
std::string Column(sqlite3_stmt* row, int column) {
    const void* bytes = sqlite3_column_blob(row, column);
    const int size = sqlite3_column_bytes(row, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

// Anki's collation, registered so that its indexes and tables can be read:
// its own compares without regard to case, which is all a read needs.
int CompareIgnoringCase(void*, int aSize, const void* a, int bSize, const void* b) {
    // Neither text ends in a zero byte that can be relied on, so only the length both share is
    // compared. "Art" and "arts" agree over 3 characters, and 3 - 4 = -1 then puts the shorter
    // first.
    const int common = std::min(aSize, bSize);
    const int order =
        sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b), common);
    return order != 0 ? order : aSize - bSize;
}

// Text that is empty, malformed or not an object gives an empty object, so callers simply loop
// over nothing.
QJsonObject JsonObject(const std::string& text) {
    return QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
        .object();
}

// Turns both level separators into " - ", so "Law::Torts" becomes "Law - Torts". A single colon
// stays, also at the very end, where compare sees only the one character left.
std::string DeckTitle(std::string name) {
    std::string title;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == kDeckLevelSeparator) {
            title += " - ";
        } else if (name.compare(i, 2, "::") == 0) {
            title += " - ";
            // Steps over the second colon, which would otherwise be copied into the title.
            ++i;
        } else {
            title += name[i];
        }
    }
    return title;
}

// The text with its cloze deletions, {{c1::text::hint}}, hidden as
// "[...]" (or "[hint]"), or shown as their text.
std::string Cloze(std::string_view text, bool reveal) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{{c", at);
        if (open == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        std::size_t digits = open + 3;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            ++digits;
        }
        // Without a number and "::" this is ordinary text, such as "{{cat}}". The "{{c" is copied
        // and the search goes on after it, so the loop always moves forward.
        if (digits == open + 3 || text.compare(digits, 2, "::") != 0) {
            out.append(text.substr(at, open + 3 - at));
            at = open + 3;
            continue;
        }
        // The matching "}}", over nested deletions.
        std::size_t close = digits + 2;
        // Starts at 1 for the deletion already open. Any "{{" counts as nesting, not only "{{c",
        // and each needs its own "}}".
        int depth = 1;
        while (close < text.size() && depth > 0) {
            if (text.compare(close, 2, "{{") == 0) {
                ++depth;
                close += 2;
            } else if (text.compare(close, 2, "}}") == 0) {
                --depth;
                // At the outermost "}}" close stays on the first brace, so that the text inside
                // ends just before it; the step past the braces comes at the end of the loop.
                close += depth == 0 ? 0 : 2;
            } else {
                ++close;
            }
        }
        // A deletion that is never closed is kept as it stands, together with the rest of the
        // text.
        if (depth != 0) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, open - at));
        // For "{{c1::Paris::city}}" digits is 4 and close is 17, so inside is the 11 characters
        // from 6, "Paris::city". The split at 5 leaves "Paris" with the hint "city".
        std::string_view inside = text.substr(digits + 2, close - digits - 2);
        std::string_view hint;
        if (const std::size_t split = inside.rfind("::");
            split != std::string_view::npos && inside.find("{{", split) == std::string_view::npos) {
            // The hint must be taken before inside is cut, or it would be gone.
            hint = inside.substr(split + 2);
            inside = inside.substr(0, split);
        }
        if (reveal) {
            out.append(Cloze(inside, true));
        } else {
            // All deletions are hidden, whatever their number: "{{c1::a}} and {{c2::b}}" becomes
            // "[...] and [...]". An empty hint also shows as dots.
            out.append("[").append(hint.empty() ? "..." : hint).append("]");
        }
        at = close + 2;
    }
    return out;
}

// Gives one field more than there are separators and keeps empty ones, so each field holds its
// position. Empty text gives a single empty field, and a separator at the end gives an empty last
// field.
std::vector<std::string> SplitFields(const std::string& fields) {
    std::vector<std::string> split;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = fields.find(kFieldSeparator, at);
        split.push_back(fields.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) {
            return split;
        }
        at = end + 1;
    }
}

// Makes one card of a note, however many cards Anki draws from it: the first field is the question
// and the others, in order, the answers. For a cloze note the answers begin with the first field
// again, its deletions shown.
ImportedCard NoteCard(const std::vector<std::string>& fields, bool cloze, Tally& leftOut) {
    ImportedCard card;
    if (fields.empty()) {
        return card;
    }
    if (cloze) {
        AddHtmlSide(Cloze(fields[0], false), card.question, card.questionPictures, leftOut);
        // The question's pictures show with the question; the answer repeats
        // only the text, in full.
        std::vector<std::string> ignoredPictures;
        AddHtmlSide(Cloze(fields[0], true), card.answers, ignoredPictures, leftOut);
        for (std::size_t i = 1; i < fields.size(); ++i) {
            AddHtmlSide(fields[i], card.answers, card.answerPictures, leftOut);
        }
        return card;
    }
    AddHtmlSide(fields[0], card.question, card.questionPictures, leftOut);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        AddHtmlSide(fields[i], card.answers, card.answerPictures, leftOut);
    }
    return card;
}

bool HasTable(sqlite3* db, const char* name) {
    bool found = false;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1,
                           &raw, nullptr) != SQLITE_OK) {
        DatabaseError(db, "reading its tables");
    }
    // SQLITE_STATIC means SQLite keeps the pointer and makes no copy; name only has to last until
    // the statement is finalized below.
    sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
    const int status = sqlite3_step(raw);
    found = status == SQLITE_ROW;
    // Finalized before the status is judged, because nothing else would release the statement if
    // the next lines throw. An error is thus reported as one and not taken for a missing table.
    sqlite3_finalize(raw);
    if (status != SQLITE_ROW && status != SQLITE_DONE) {
        DatabaseError(db, "reading its tables");
    }
    return found;
}

}  // namespace

// Reads the collection from memory, in the older or newer schema. Note types, deck names and each
// note's deck are gathered first, since the pass over the notes looks all three up.
ImportedSource ReadAnkiCollection(std::string database, MediaLookup media) {
    ImportedSource source;
    source.format = "Anki collection";
    Database handle;
    // SQLite may hand back a connection even when opening fails; handle closes it in that case
    // too.
    if (sqlite3_open_v2(":memory:", &handle.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY,
                        nullptr) != SQLITE_OK) {
        throw ImportError("there is not memory enough to read the Anki collection");
    }
    sqlite3* db = handle.db;
    // Nothing a collection holds may run code of its own or change a byte.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Sorting for ORDER BY then needs no temporary files on disk.
    sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    // Must come before the queries: SQLite fails a statement that needs a collation it does not
    // know.
    sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, CompareIgnoringCase);
    // SQLite reads straight from the string's buffer and does not take it over, so database must
    // stay unchanged until handle closes. As a local, handle is destroyed before the parameter.
    if (sqlite3_deserialize(db, "main", reinterpret_cast<unsigned char*>(database.data()),
                            static_cast<sqlite3_int64>(database.size()),
                            static_cast<sqlite3_int64>(database.size()),
                            SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
        DatabaseError(db, "opening it");
    }
    // Deserializing does not look at the contents. This first query makes SQLite read the header
    // and schema, so a file that is no database fails here.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        DatabaseError(db, "opening it");
    }
    if (!HasTable(db, "notes") || !HasTable(db, "col")) {
        throw ImportError("this database is not an Anki collection: it has no notes");
    }

    std::map<long long, NoteType> noteTypes;
    std::map<long long, std::string> deckNames;
    if (HasTable(db, "notetypes")) {
        ForEachRow(db, "SELECT id, config FROM notetypes", [&](sqlite3_stmt* row) {
            const std::string config = Column(row, 1);
            noteTypes[sqlite3_column_int64(row, 0)].cloze =
                ProtobufVarint(config, kKindField).value_or(0) == kClozeKind;
        });
    }
    if (HasTable(db, "decks")) {
        ForEachRow(db, "SELECT id, name FROM decks", [&](sqlite3_stmt* row) {
            deckNames[sqlite3_column_int64(row, 0)] = Column(row, 1);
        });
    }
    // Schema 11 keeps both as JSON in the collection's one row.
    ForEachRow(db, "SELECT models, decks FROM col", [&](sqlite3_stmt* row) {
        const QJsonObject models = JsonObject(Column(row, 0));
        for (auto it = models.begin(); it != models.end(); ++it) {
            // The JSON keys are the ids as text. An id the tables above also gave is overwritten
            // here; columns without JSON add nothing.
            noteTypes[it.key().toLongLong()].cloze = it.value().toObject()["type"].toInt() == 1;
        }
        const QJsonObject decks = JsonObject(Column(row, 1));
        for (auto it = decks.begin(); it != decks.end(); ++it) {
            deckNames[it.key().toLongLong()] =
                it.value().toObject()["name"].toString().toStdString();
        }
    });

    // A note is in the deck of its first card.
    std::map<long long, long long> deckOfNote;
    if (HasTable(db, "cards")) {
        ForEachRow(db, "SELECT nid, did FROM cards ORDER BY nid, ord", [&](sqlite3_stmt* row) {
            // Rows come in order of ord within a note and try_emplace keeps the first: a note with
            // card 0 in deck 1 and card 1 in deck 2 goes to deck 1.
            deckOfNote.try_emplace(sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1));
        });
    }
    // From a deck's id to its place in source.decks. Decks are added when their first note turns
    // up, so those without notes do not appear.
    std::map<long long, std::size_t> deckIndex;
    long notes = 0;
    bool onlyNotice = true;
    ForEachRow(db, "SELECT id, mid, flds FROM notes ORDER BY id", [&](sqlite3_stmt* row) {
        ++notes;
        // Counted before a note can be dropped, so entries includes the notes without a card. The
        // notice is likewise looked for in those.
        ++source.entries;
        const std::string fields = Column(row, 2);
        onlyNotice = onlyNotice && fields.find(kUpdateNotice) != std::string::npos;
        const auto deck = deckOfNote.find(sqlite3_column_int64(row, 0));
        if (deck == deckOfNote.end()) {
            source.droppedEntries.Add("notes without a card");
            return;
        }
        // The size before the push is the index the new deck will get, so the push must follow
        // whenever added is true.
        auto [index, added] = deckIndex.try_emplace(deck->second, source.decks.size());
        if (added) {
            const auto name = deckNames.find(deck->second);
            source.decks.push_back(
                {DeckTitle(name != deckNames.end() ? name->second : std::string("Default")), {}});
        }
        const auto type = noteTypes.find(sqlite3_column_int64(row, 1));
        source.decks[index->second].cards.push_back(NoteCard(
            SplitFields(fields), type != noteTypes.end() && type->second.cloze, source.leftOut));
    });
    // The count matters: onlyNotice starts out true and would still be so for a collection without
    // notes.
    if (notes == 1 && onlyNotice) {
        throw ImportError(
            "this collection holds only Anki's notice to update, not the cards: "
            "the package was made by a newer Anki, whose collection is missing "
            "from it");
    }
    source.media = std::move(media);
    return source;
}

ImportedSource ReadAnkiPackage(std::shared_ptr<ZipArchive> archive) {
    std::uint64_t version = 0;
    if (const std::optional<std::string> meta = archive->Read("meta")) {
        version = ProtobufVarint(*meta, 1).value_or(0);
        // A meta member without a version counts as 0 and is refused; only a package with no meta
        // at all goes on with version 0.
        if (version == 0 || version > kLatestPackage) {
            throw ImportError(
                "the package was made by a newer Anki than larkspan-import knows "
                "(package version " +
                std::to_string(version) + ")");
        }
    }
    // The member's presence decides, not the version, so a package without meta that holds this
    // member is still read in the newer form.
    const bool latest = archive->Has("collection.anki21b");
    if (version == kLatestPackage && !latest) {
        throw ImportError(
            "the package says its collection is in Anki's newer form, but holds "
            "no collection.anki21b");
    }
    // The newest collection only: beside collection.anki21b, the older
    // files hold nothing but a notice to update Anki.
    std::string database;
    if (latest) {
        database = Unzstd(*archive->Read("collection.anki21b"), kMostMemberBytes,
                          "the collection (collection.anki21b)");
    } else {
        database = *archive->Read(archive->Has("collection.anki21") ? "collection.anki21"
                                                                    : "collection.anki2");
    }

    // The media map: from each picture's name to the member that holds it.
    auto members = std::make_shared<std::map<std::string, std::string>>();
    Tally refused;
    // Both forms of the media map pass through here, so the same names are refused in each. The
    // first of two equal names wins, as emplace does not overwrite.
    const auto add = [&](std::string name, std::string member) {
        if (name.empty() || name.find('/') != std::string::npos ||
            name.find('\\') != std::string::npos || name == "." || name == "..") {
            refused.Add("media files whose names climb out of their folder, refused");
        } else if (archive->IsLink(member)) {
            refused.Add("media files that are symbolic links, refused");
        } else {
            members->emplace(std::move(name), std::move(member));
        }
    };
    if (std::optional<std::string> map = archive->Read("media")) {
        if (latest || IsZstandard(*map)) {
            std::string entries = Unzstd(*map, kMostMemberBytes, "the media list");
            std::string_view message = entries;
            std::size_t index = 0;
            while (const auto field = NextProtobufField(message)) {
                if (field->number != 1 || field->wireType != 2) {
                    continue;
                }
                std::string_view entry = field->bytes;
                std::string name;
                // An entry's position names its member: the first is "0", the second "1". The
                // index moves on even if field 255 then gives another number or add refuses the
                // entry, which keeps later entries in step.
                std::string member = std::to_string(index++);
                while (const auto part = NextProtobufField(entry)) {
                    if (part->number == 1 && part->wireType == 2) {
                        name.assign(part->bytes);
                    } else if (part->number == 255 && part->wireType == 0) {
                        member = std::to_string(part->varint);
                    }
                }
                add(std::move(name), std::move(member));
            }
        } else {
            const QJsonObject json = JsonObject(*map);
            for (auto it = json.begin(); it != json.end(); ++it) {
                // The older map runs from member to name, as in {"0": "cat.jpg"}, so value and key
                // change places.
                add(it.value().toString().toStdString(), it.key().toStdString());
            }
        }
    }
    // The lookup outlives this function inside the returned source, so it shares ownership of the
    // archive and the map. Pictures are read only when asked for; a name not in the map gives
    // nullopt.
    MediaLookup media = [archive, members,
                         latest](std::string_view name) -> std::optional<std::string> {
        const auto member = members->find(std::string(name));
        if (member == members->end()) {
            return std::nullopt;
        }
        std::optional<std::string> bytes = archive->Read(member->second);
        // The newer packages keep each file compressed.
        if (bytes && latest && IsZstandard(*bytes)) {
            return Unzstd(*bytes, kMostMemberBytes, "a picture");
        }
        return bytes;
    };
    ImportedSource source = ReadAnkiCollection(std::move(database), std::move(media));
    // Replaces the format ReadAnkiCollection set. The refused files are added only now because
    // that call builds the source and its tally afresh.
    source.format = "Anki package";
    source.leftOut.AddAll(refused);
    return source;
}

}  // namespace larkspan
