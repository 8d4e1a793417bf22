// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/protobuf_fields.h"

#include "import/imported_cards.h"

namespace larkspan {

namespace {

// The wire types this reader accepts; any other, the group markers 3 and 4 among them, is refused
// as damage.
constexpr std::uint32_t kVarint = 0;
constexpr std::uint32_t kFixed64 = 1;
constexpr std::uint32_t kLengthDelimited = 2;
constexpr std::uint32_t kFixed32 = 5;

[[noreturn]] void Malformed() {
    throw ImportError(
        "the package is damaged: a list it keeps in the protocol buffer form cannot be read");
}

// Seven bits a byte, the lowest first, the top bit saying that more follow: 0x85 0x02 gives 5 + (2
// << 7) = 261. Input that ends early, or a tenth byte that still asks for more, throws.
std::uint64_t ReadVarint(std::string_view& message) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (message.empty()) {
            Malformed();
        }
        const auto b = static_cast<unsigned char>(message.front());
        message.remove_prefix(1);
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return value;
        }
    }
    Malformed();
}

}  // namespace

std::optional<ProtobufField> NextProtobufField(std::string_view& message) {
    if (message.empty()) {
        return std::nullopt;
    }
    const std::uint64_t key = ReadVarint(message);
    ProtobufField field;
    // The low three bits are the wire type, the rest the number: key 0x1A is field 3 of type 2.
    // The casts can cut a large key short, so the check below must come before the number is used.
    field.number = static_cast<std::uint32_t>(key >> 3);
    field.wireType = static_cast<std::uint32_t>(key & 7);
    if (field.number == 0 || key >> 32 != 0) {
        Malformed();
    }
    switch (field.wireType) {
        case kVarint:
            field.varint = ReadVarint(message);
            break;
        case kFixed64:
        case kFixed32: {
            const std::size_t size = field.wireType == kFixed64 ? 8 : 4;
            if (message.size() < size) {
                Malformed();
            }
            // Fixed-width values are stepped over, not kept; the caller sees only the field's
            // number and type.
            message.remove_prefix(size);
            break;
        }
        case kLengthDelimited: {
            const std::uint64_t length = ReadVarint(message);
            // Must come before the two calls below: substr would quietly shorten the bytes, and
            // removing more than is there is undefined.
            if (length > message.size()) {
                Malformed();
            }
            // A view into the caller's buffer, not a copy, so it is valid only as long as that
            // buffer.
            field.bytes = message.substr(0, length);
            message.remove_prefix(length);
            break;
        }
        default:
            Malformed();
    }
    return field;
}

// Takes the view by value, so the caller's position does not move. A field of the right number but
// another wire type is passed over, and damage after the match goes unnoticed.
std::optional<std::uint64_t> ProtobufVarint(std::string_view message, std::uint32_t number) {
    while (const auto field = NextProtobufField(message)) {
        if (field->number == number && field->wireType == kVarint) {
            return field->varint;
        }
    }
    return std::nullopt;
}

}  // namespace larkspan
