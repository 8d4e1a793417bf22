// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkspan {

// The few protocol buffer messages Anki keeps (a package's version and
// media map, a note type's kind) read field by field from the wire format
// (protobuf.dev's "Encoding"): each field a key of number and wire type,
// then a varint, a fixed 32 or 64 bits, or a length and that many bytes.
struct ProtobufField {
    std::uint32_t number = 0;
    std::uint32_t wireType = 0;
    std::uint64_t varint = 0;  // wire type 0
    std::string_view bytes;    // wire type 2
};

// Reads the next field from `message`, moving it past the field. Nothing
// at the end; throws ImportError on bytes that are no message.
std::optional<ProtobufField> NextProtobufField(std::string_view& message);

// The first varint of the field `number`, or nothing.
std::optional<std::uint64_t> ProtobufVarint(std::string_view message, std::uint32_t number);

}  // namespace larkspan
