// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// Other programs' files made in code, from their documented layouts: ZIP
// archives, Anki's collections and packages, protocol buffer messages.

struct ZipMember {
    std::string name;
    std::string content;
    bool deflate = true;
    bool symbolicLink = false;
    // Written into the headers instead of the true size, for an archive
    // that lies about what it unpacks to.
    std::optional<std::uint32_t> declaredSize{};
    bool badChecksum = false;
};
std::string MakeZip(const std::vector<ZipMember>& members);

std::string Zstd(std::string_view bytes);

// Protocol buffer fields.
std::string ProtobufVarintField(std::uint32_t number, std::uint64_t value);
std::string ProtobufBytesField(std::uint32_t number, std::string_view bytes);

struct AnkiNote {
    std::string fields;  // separated by U+001F
    std::string deck = "Default";
    bool cloze = false;
    int cards = 1;  // a reversed note has two
};

enum class AnkiSchema { V11, V18 };
// A collection database with those notes, each note type and deck made
// as Anki keeps them in the schema.
std::string MakeAnkiCollection(AnkiSchema schema, const std::vector<AnkiNote>& notes);

// A database made by `sql`.
std::string MakeDatabase(const std::string& sql);

// The notice Anki writes into the older collection of a newer package.
std::vector<AnkiNote> AnkiUpdateNotice();

enum class AnkiPackage {
    Anki2,    // collection.anki2, a JSON media map
    Anki21,   // collection.anki21, a JSON media map
    Anki21b,  // collection.anki21b compressed, the notice in collection.anki2, a meta
              // member, a compressed protobuf media map and compressed media
};
// A package of those notes and media (name, content).
std::string MakeAnkiPackage(AnkiPackage kind, const std::vector<AnkiNote>& notes,
                            const std::vector<std::pair<std::string, std::string>>& media = {});

// A small valid picture: a 1 x 1 PNG.
std::string TinyPng();

}  // namespace larkspan
