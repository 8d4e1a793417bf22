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

// The most an archive may unpack to, all its reads together: an Anki
// package of a big collection with its pictures is some hundreds of
// megabytes; a ZIP bomb declares far more. Checked against the sizes the
// archive declares before anything is inflated.
inline constexpr std::uint64_t kMostUnpackedBytes = std::uint64_t{4} << 30;
// The most one member may unpack to, since each is read into memory whole.
inline constexpr std::uint64_t kMostMemberBytes = std::uint64_t{512} << 20;

// A ZIP archive (PKWARE's APPNOTE: the end record, the central directory
// and each member's local header), read from its bytes in memory. Members
// stored or deflated are read; their CRC-32 is checked. Names are only
// looked up, never used as paths: whatever an archive names, nothing is
// written where it says. Throws ImportError for an archive that is not
// one, or is damaged, encrypted or too big to unpack.
class ZipArchive {
public:
    ZipArchive(std::string bytes, std::uint64_t mostUnpacked = kMostUnpackedBytes);

    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;

    // The member's bytes; nothing when there is no member of that name, or
    // the member is a symbolic link or a folder. Throws ImportError when it
    // is damaged, or would unpack past what is left of the limit.
    std::optional<std::string> Read(std::string_view name);

    // Whether the member is a symbolic link, for the summary to say so.
    bool IsLink(std::string_view name) const;

    // Whether `bytes` starts as a ZIP archive does.
    static bool LooksLikeZip(std::string_view bytes);

private:
    struct Member {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t localHeader = 0;
        bool link = false;
        bool folder = false;
    };
    const Member* Find(std::string_view name) const;

    std::string bytes_;
    std::vector<Member> members_;
    std::uint64_t unpackedLeft_;
};

}  // namespace larkspan
