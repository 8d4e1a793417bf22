// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/tests/package_maker.h"

#include <map>
#include <sqlite3.h>
#include <stdexcept>
#include <zlib.h>
#include <zstd.h>

namespace larkspan {

namespace {

// Builds ZIP archives, SQLite databases and Anki packages in memory and returns each as a string
// of bytes. A package is put together from the smaller makers: a collection is filled by SQL in an
// in-memory database and serialized, compressed or wrapped in protocol buffer fields where the
// package kind calls for it, and handed with the media to the ZIP writer. Integers in the ZIP
// records are written low byte first by shifting, so the host's byte order plays no part. No state
// is kept between calls, and the same input takes the same path each time.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, so 0x04034b50 comes out as the bytes 50 4b 03 04, the "PK" that begins
// a ZIP member.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string RawDeflate(std::string_view bytes) {
    z_stream stream{};
    // Negative window bits ask zlib for a bare deflate stream without its own header and checksum,
    // which is the form a ZIP member holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can need, so the single deflate call with
    // Z_FINISH has room to end the stream.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    // zlib's next_in is not const by default, but deflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Runs every statement in `sql` and throws with SQLite's message and the SQL itself, so that a
// broken statement in a test is easy to find.
void Execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before its buffer is freed, since the exception needs it
        // afterwards.
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + message + " in " + sql);
    }
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// Escapes only the quote and the backslash, so the text must hold no control characters, which
// JSON does not allow bare in a string.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// SQLite passes lengths in bytes and no terminator, so the comparison stops at the shorter length.
// When that part is equal the shorter text sorts first: "Art" against "arts" gives 3 - 4 = -1.
// Only ASCII letters are folded.
int CompareIgnoringCase(void*, int aSize, const void* a, int bSize, const void* b) {
    const int order = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                       std::min(aSize, bSize));
    return order != 0 ? order : aSize - bSize;
}

// These ids are also written out as 1000 and 2000 in the V11 JSON and in the V18 fields and
// templates, so a change here must be made there too.
constexpr long long kBasicType = 1000;
constexpr long long kClozeType = 2000;

}  // namespace

std::string MakeZip(const std::vector<ZipMember>& members) {
    std::string archive;
    // Central directory entries are gathered apart while the members are written, because the
    // directory must follow the last member.
    std::string directory;
    for (const ZipMember& member : members) {
        const std::string packed = member.deflate ? RawDeflate(member.content) : member.content;
        // The checksum covers the unpacked content, also when the member is deflated.
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(member.content.data()),
                  static_cast<uInt>(member.content.size())));
        if (member.badChecksum) {
            // Flipping one bit is enough to make sure that the checksum cannot match.
            crc ^= 1;
        }
        // A declared size replaces only the unpacked size. The packed size stays true, so a reader
        // can still find where the data ends.
        const std::uint32_t size =
            member.declaredSize.value_or(static_cast<std::uint32_t>(member.content.size()));
        // Taken before the local header is appended, as the directory entry must point to that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        // Local and central headers share the run of fields from the version needed to the extra
        // field's length. The central one adds the maker's version before it and the comment
        // length, disk, attributes and offset after it, so one function writes both and they
        // cannot disagree.
        const auto header = [&](std::string& out, bool central) {
            Put32(out, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                Put16(out, (3 << 8) | 20);  // made on Unix
            }
            Put16(out, 20);
            Put16(out, 0);
            // Method 8 is deflate and 0 is stored.
            Put16(out, member.deflate ? 8 : 0);
            Put32(out, 0);  // time and date
            Put32(out, crc);
            Put32(out, static_cast<std::uint32_t>(packed.size()));
            Put32(out, size);
            Put16(out, static_cast<std::uint32_t>(member.name.size()));
            Put16(out, 0);
            if (central) {
                Put16(out, 0);
                Put16(out, 0);
                Put16(out, 0);
                // Octal Unix modes: 0120777 is a symbolic link, whose content is then its target,
                // and 0100644 a regular file.
                const std::uint32_t mode = member.symbolicLink ? 0120777 : 0100644;
                // The Unix mode belongs in the upper 16 bits of the external attributes.
                Put32(out, mode << 16);
                Put32(out, offset);
            }
            out += member.name;
        };
        header(archive, false);
        archive += packed;
        header(directory, true);
    }
    const auto directoryAt = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    // The end record, from which a reader finds the directory. Its two disk numbers are 0, and the
    // member count appears twice, for this disk and for the whole archive. The count has 16 bits,
    // so at most 65535 members fit.
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<std::uint32_t>(members.size()));
    Put16(archive, static_cast<std::uint32_t>(members.size()));
    Put32(archive, static_cast<std::uint32_t>(directory.size()));
    Put32(archive, directoryAt);
    Put16(archive, 0);
    return archive;
}

std::string Zstd(std::string_view bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    // The buffer starts at the largest size zstd may need and is cut to the size it returns.
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
    return out;
}

std::string ProtobufVarintField(std::uint32_t number, std::uint64_t value) {
    std::string out;
    // Writes seven bits at a time, lowest first, with the top bit set on each byte but the last:
    // 300 becomes AC 02.
    const auto varint = [&](std::uint64_t v) {
        while (v >= 0x80) {
            out += static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        out += static_cast<char>(v);
    };
    // The key is the field number above three bits of wire type, left 0 for a varint: field 1
    // gives 08.
    varint(std::uint64_t{number} << 3);
    varint(value);
    return out;
}

std::string ProtobufBytesField(std::uint32_t number, std::string_view bytes) {
    // A bytes field begins like a varint field whose value is the length, so only the wire type
    // needs changing: field 3 goes from 18 to 1A. The type sits in the lowest bits of the first
    // byte, however long the key is.
    std::string out = ProtobufVarintField(number, bytes.size());
    // The key's wire type is 2, not 0.
    out[0] = static_cast<char>(out[0] | 2);
    return out + std::string(bytes);
}

std::string MakeAnkiCollection(AnkiSchema schema, const std::vector<AnkiNote>& notes) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // The V18 tables name this collation, and the unique index on deck names calls it at each
    // insert, so it must be registered first. It belongs to the connection and is not saved in the
    // database, so whoever opens the result has to register its own.
    sqlite3_create_collation(db, "unicase", SQLITE_UTF8, nullptr, CompareIgnoringCase);
    // Anki's schema 11 (rslib/src/storage/schema11.sql), the tables a
    // collection's cards need.
    Execute(db,
            "CREATE TABLE col (id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT "
            "NULL, scm integer NOT NULL, ver integer NOT NULL, dty integer NOT NULL, usn integer "
            "NOT NULL, ls integer NOT NULL, conf text NOT NULL, models text NOT NULL, decks text "
            "NOT NULL, dconf text NOT NULL, tags text NOT NULL);"
            "CREATE TABLE notes (id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT "
            "NULL, mod integer NOT NULL, usn integer NOT NULL, tags text NOT NULL, flds text NOT "
            "NULL, sfld integer NOT NULL, csum integer NOT NULL, flags integer NOT NULL, data "
            "text NOT NULL);"
            "CREATE TABLE cards (id integer PRIMARY KEY, nid integer NOT NULL, did integer NOT "
            "NULL, ord integer NOT NULL, mod integer NOT NULL, usn integer NOT NULL, type "
            "integer NOT NULL, queue integer NOT NULL, due integer NOT NULL, ivl integer NOT "
            "NULL, factor integer NOT NULL, reps integer NOT NULL, lapses integer NOT NULL, left "
            "integer NOT NULL, odue integer NOT NULL, odid integer NOT NULL, flags integer NOT "
            "NULL, data text NOT NULL);");
    std::map<std::string, long long> decks;
    for (const AnkiNote& note : notes) {
        // The size is read before the insert, so ids run from 1 in order of first use, and a deck
        // seen again keeps its id: Default, French, Default gives 1 and 2.
        decks.try_emplace(note.deck, 1 + static_cast<long long>(decks.size()));
    }
    // V18 leaves both of these as empty objects in the col row, since its note types and decks
    // have tables of their own.
    std::string models = "{}";
    std::string deckJson = "{}";
    if (schema == AnkiSchema::V11) {
        models =
            "{\"1000\": {\"id\": 1000, \"name\": \"Basic\", \"type\": 0, \"flds\": "
            "[{\"name\": \"Front\", \"ord\": 0}, {\"name\": \"Back\", \"ord\": 1}]}, "
            "\"2000\": {\"id\": 2000, \"name\": \"Cloze\", \"type\": 1, \"flds\": "
            "[{\"name\": \"Text\", \"ord\": 0}, {\"name\": \"Back Extra\", \"ord\": 1}]}}";
        deckJson = "{";
        for (const auto& [name, id] : decks) {
            // A length above 1 means an entry already follows the brace, so a comma is due.
            deckJson += (deckJson.size() > 1 ? ", \"" : "\"") + std::to_string(id) +
                        "\": {\"id\": " + std::to_string(id) + ", \"name\": " + JsonString(name) +
                        "}";
        }
        deckJson += "}";
    } else {
        // Schema 18 (rslib/src/storage/upgrades): note types, their fields
        // and templates, and decks in tables of their own, their settings
        // as protocol buffers, a deck's levels joined by U+001F.
        Execute(db,
                "CREATE TABLE notetypes (id integer NOT NULL PRIMARY KEY, name text NOT NULL "
                "COLLATE unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, config "
                "blob NOT NULL);"
                "CREATE TABLE fields (ntid integer NOT NULL, ord integer NOT NULL, name text "
                "NOT NULL COLLATE unicase, config blob NOT NULL, PRIMARY KEY (ntid, ord)) "
                "without rowid;"
                "CREATE TABLE templates (ntid integer NOT NULL, ord integer NOT NULL, name text "
                "NOT NULL COLLATE unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, "
                "config blob NOT NULL, PRIMARY KEY (ntid, ord)) without rowid;"
                "CREATE TABLE decks (id integer PRIMARY KEY NOT NULL, name text NOT NULL "
                "COLLATE unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, common "
                "blob NOT NULL, kind blob NOT NULL);"
                "CREATE UNIQUE INDEX idx_decks_name ON decks (name);");
        // Field 1 set to 1 marks the cloze type, as "type": 1 does in the V11 JSON. The basic type
        // leaves it out, which protocol buffers read as 0.
        const std::string clozeConfig =
            ProtobufVarintField(1, 1) + ProtobufBytesField(3, ".card{}");
        const std::string basicConfig = ProtobufBytesField(3, ".card{}");
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO notetypes VALUES (?, ?, 0, 0, ?)", -1, &statement,
                           nullptr);
        for (const auto& [id, name, config] :
             {std::tuple{kBasicType, "Basic", basicConfig}, {kClozeType, "Cloze", clozeConfig}}) {
            sqlite3_bind_int64(statement, 1, id);
            sqlite3_bind_text(statement, 2, name, -1, SQLITE_TRANSIENT);
            // SQLITE_TRANSIENT has SQLite copy the bytes, so they need not outlive the call.
            sqlite3_bind_blob(statement, 3, config.data(), static_cast<int>(config.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(statement);
            // A statement must be reset before it can take new values and run again.
            sqlite3_reset(statement);
        }
        // sqlite3_close refuses to close a connection that still has an open statement.
        sqlite3_finalize(statement);
        Execute(db,
                "INSERT INTO fields VALUES (1000, 0, 'Front', x''), (1000, 1, 'Back', x''),"
                " (2000, 0, 'Text', x''), (2000, 1, 'Back Extra', x'');"
                "INSERT INTO templates VALUES (1000, 0, 'Card 1', 0, 0, x''), "
                "(2000, 0, 'Cloze', 0, 0, x'');");
        for (const auto& [name, id] : decks) {
            std::string levels;
            for (std::size_t i = 0; i < name.size(); ++i) {
                // Each "::" becomes one U+001F, so French::Verbs has two levels. At the last
                // character compare sees only what is left, so a single colon is kept as it is.
                if (name.compare(i, 2, "::") == 0) {
                    levels += '\x1f';
                    // Steps over the second colon; the loop's own step passes the first.
                    ++i;
                } else {
                    levels += name[i];
                }
            }
            Execute(db, "INSERT INTO decks VALUES (" + std::to_string(id) + ", " + Quoted(levels) +
                            ", 0, 0, x'', x'')");
        }
    }
    // The single row of col. Its ver value has to agree with the tables made above, as it states
    // the schema of the collection.
    Execute(db, "INSERT INTO col VALUES (1, 0, 0, 0, " +
                    std::string(schema == AnkiSchema::V11 ? "11" : "18") + ", 0, 0, 0, '{}', " +
                    Quoted(models) + ", " + Quoted(deckJson) + ", '{}', '{}')");
    long long cardId = 1;
    long long noteId = 1;
    for (const AnkiNote& note : notes) {
        const long long type = note.cloze ? kClozeType : kBasicType;
        Execute(db, "INSERT INTO notes VALUES (" + std::to_string(noteId) + ", 'g" +
                        std::to_string(noteId) + "', " + std::to_string(type) + ", 0, 0, '', " +
                        Quoted(note.fields) + ", 0, 0, 0, '')");
        // Card ordinals start at 0 for each note, while card ids run on across notes. A reversed
        // note gets ordinals 0 and 1, and a note with 0 cards stays in the collection without any.
        for (int ord = 0; ord < note.cards; ++ord) {
            // The lookup finds an existing id, because the first loop entered the deck of every
            // note.
            Execute(db, "INSERT INTO cards VALUES (" + std::to_string(cardId++) + ", " +
                            std::to_string(noteId) + ", " + std::to_string(decks[note.deck]) +
                            ", " + std::to_string(ord) +
                            ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                            "0, 0, '')");
        }
        ++noteId;
    }
    sqlite3_int64 size = 0;
    // With no flags SQLite returns a buffer of its own, holding what the database file would hold
    // on disk. It is copied into the string and then freed.
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    std::string database(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    sqlite3_close(db);
    return database;
}

std::string MakeDatabase(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // `sql` may hold several statements. Unlike in a collection, no unicase collation is
    // registered here.
    Execute(db, sql);
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    std::string database(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    sqlite3_close(db);
    return database;
}

std::vector<AnkiNote> AnkiUpdateNotice() {
    return {
        {"Please update to the latest Anki version, then import the .colpkg/.apkg file "
         "again.\x1f"}};
}

std::string MakeAnkiPackage(AnkiPackage kind, const std::vector<AnkiNote>& notes,
                            const std::vector<std::pair<std::string, std::string>>& media) {
    std::vector<ZipMember> members;
    // In this kind the notes go only into the compressed V18 collection, and the V11 one beside it
    // holds just the notice.
    if (kind == AnkiPackage::Anki21b) {
        members.push_back(
            {"collection.anki2", MakeAnkiCollection(AnkiSchema::V11, AnkiUpdateNotice())});
        // The content is already compressed by zstd, so the ZIP stores it without deflating it
        // again.
        members.push_back(
            {"collection.anki21b", Zstd(MakeAnkiCollection(AnkiSchema::V18, notes)), false});
        members.push_back({"meta", ProtobufVarintField(1, 3), false});
        std::string entries;
        for (const auto& [name, content] : media) {
            // Each file is a message nested in field 1 of the list, holding its name, its size
            // before compression and 20 fixed bytes that do not depend on the content.
            entries += ProtobufBytesField(1, ProtobufBytesField(1, name) +
                                                 ProtobufVarintField(2, content.size()) +
                                                 ProtobufBytesField(3, std::string(20, '\x01')));
        }
        members.push_back({"media", Zstd(entries), false});
        for (std::size_t i = 0; i < media.size(); ++i) {
            // Media members are named by position, "0", "1" and so on, in the order of the entries
            // above. That order is the only link between a file and its name, so both loops must
            // keep it.
            members.push_back({std::to_string(i), Zstd(media[i].second), false});
        }
        return MakeZip(members);
    }
    members.push_back({kind == AnkiPackage::Anki21 ? "collection.anki21" : "collection.anki2",
                       MakeAnkiCollection(AnkiSchema::V11, notes)});
    std::string map = "{";
    for (std::size_t i = 0; i < media.size(); ++i) {
        // Here the link is written out, as in {"0": "a.png", "1": "b.png"}.
        map += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + JsonString(media[i].first);
        members.push_back({std::to_string(i), media[i].second});
    }
    // Added even when there is no media, as the empty map {}.
    members.push_back({"media", map + "}"});
    return MakeZip(members);
}

std::string TinyPng() {
    // The length is given because the bytes include zeros, and a string made from the pointer
    // alone would end at the first. It must match the number of bytes listed.
    return std::string(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
        "\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4"
        "\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0"
        "\x1f\x00\x05\x00\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45"
        "\x4e\x44\xae\x42\x60\x82",
        70);
}

}  // namespace larkspan
