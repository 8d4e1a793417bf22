// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/zip_archive.h"

#include <algorithm>
#include <climits>
#include <zlib.h>

#include "import/imported_cards.h"

namespace larkspan {

namespace {

// Reads a ZIP archive held whole in memory. The constructor searches backwards for the end record,
// follows it to the central directory and turns each entry there into a Member; from then on
// lookups go by name through Find. Read returns to the member's local header to find its data,
// then copies or inflates it and checks the result against the directory's CRC-32. Reads share one
// allowance, unpackedLeft_, so reading a member twice is charged twice.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// A bit to test in a member's flags, not a whole value to compare with.
constexpr std::uint16_t kEncrypted = 1;
constexpr std::uint16_t kUnixHost = 3;

// ZIP numbers are little-endian: bytes 50 4B give 0x4B50. Going through unsigned char keeps a byte
// above 0x7F from being sign-extended over its neighbour. Nothing here checks bounds, so a caller
// must know that at + 1 lies inside `bytes`.
std::uint16_t Read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Read16(bytes, at)) |
           static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

[[noreturn]] void Damaged(std::string_view what) {
    throw ImportError("the archive is damaged: " + std::string(what));
}

}  // namespace

// An archive with no members starts straight at its end record, hence the second signature, which
// counts only when a whole record could follow.
bool ZipArchive::LooksLikeZip(std::string_view bytes) {
    return bytes.size() >= 4 && (Read32(bytes, 0) == kLocalSignature ||
                                 (Read32(bytes, 0) == kEndSignature && bytes.size() >= 22));
}

ZipArchive::ZipArchive(std::string bytes, std::uint64_t mostUnpacked)
    : bytes_(std::move(bytes)), unpackedLeft_(mostUnpacked) {
    const std::string_view all = bytes_;
    if (all.size() < kEndRecordSize) {
        Damaged("it is too short to be a ZIP archive");
    }
    // The end record is the last thing in the file but for a comment of at
    // most 65535 bytes; the last signature found is the one.
    std::size_t end = std::string_view::npos;
    // The lowest place the record can start: for 70000 bytes, 70000 - 22 - 65535 = 4443; for a
    // file short enough, 0.
    const std::size_t lowest =
        all.size() > kEndRecordSize + 0xFFFF ? all.size() - kEndRecordSize - 0xFFFF : 0;
    // `at` starts one too high because the test lowers it before the body runs. With 100 bytes it
    // starts at 79 and the body sees 78 down to 0, so the unsigned index never wraps inside the
    // loop.
    for (std::size_t at = all.size() - kEndRecordSize + 1; at-- > lowest;) {
        if (Read32(all, at) == kEndSignature) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) {
        Damaged("its end record is missing (the file may have been cut short)");
    }
    const std::uint16_t count = Read16(all, end + 10);
    const std::uint32_t directorySize = Read32(all, end + 12);
    const std::uint32_t directoryAt = Read32(all, end + 16);
    // Fields of all ones mean that the real values are in ZIP64 records. This comes before the
    // range check, which would otherwise call such an archive damaged.
    if (directoryAt == 0xFFFFFFFF || count == 0xFFFF) {
        throw ImportError(
            "the archive is in the ZIP64 form for archives over 4 GB, "
            "which larkspan-import does not read");
    }
    // Added in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass. The bound is
    // the end record, which the directory has to precede.
    if (std::uint64_t{directoryAt} + directorySize > end) {
        Damaged("its table of contents lies outside the file");
    }
    std::size_t at = directoryAt;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The size test must come first: it keeps Read32 and the fixed fields read below within
        // bounds.
        if (at + kCentralHeaderSize > end || Read32(all, at) != kCentralSignature) {
            Damaged("its table of contents is cut short");
        }
        Member member;
        const std::uint16_t madeBy = Read16(all, at + 4);
        member.flags = Read16(all, at + 8);
        member.method = Read16(all, at + 10);
        member.crc = Read32(all, at + 16);
        member.packedSize = Read32(all, at + 20);
        member.size = Read32(all, at + 24);
        const std::uint16_t nameLength = Read16(all, at + 28);
        const std::uint16_t extraLength = Read16(all, at + 30);
        const std::uint16_t commentLength = Read16(all, at + 32);
        const std::uint32_t external = Read32(all, at + 38);
        member.localHeader = Read32(all, at + 42);
        // The three lengths come from the file, so the entry is measured again with them before
        // its name is taken or the next entry is sought.
        if (at + kCentralHeaderSize + nameLength + extraLength + commentLength > end) {
            Damaged("its table of contents is cut short");
        }
        member.name = std::string(all.substr(at + kCentralHeaderSize, nameLength));
        if (member.packedSize == 0xFFFFFFFF || member.size == 0xFFFFFFFF ||
            member.localHeader == 0xFFFFFFFF) {
            throw ImportError(
                "the archive is in the ZIP64 form for archives over 4 GB, "
                "which larkspan-import does not read");
        }
        // A link is known by the Unix file type in the upper half of the
        // external attributes, where Info-ZIP and Python's zipfile put it.
        const std::uint32_t mode = external >> 16;
        // The upper byte of madeBy names the host system; the mode means something only for Unix.
        // A link with mode 0120777 masks to 0120000, whatever its permission bits.
        member.link = (madeBy >> 8) == kUnixHost && (mode & 0170000) == 0120000;
        member.folder = member.name.ends_with('/');
        members_.push_back(std::move(member));
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
}

// Gives the first of several members with the same name. The pointer goes into members_, which
// only the constructor fills.
const ZipArchive::Member* ZipArchive::Find(std::string_view name) const {
    const auto found = std::find_if(members_.begin(), members_.end(),
                                    [&](const Member& member) { return member.name == name; });
    return found == members_.end() ? nullptr : &*found;
}

bool ZipArchive::Has(std::string_view name) const {
    const Member* member = Find(name);
    return member && !member->link && !member->folder;
}

bool ZipArchive::IsLink(std::string_view name) const {
    const Member* member = Find(name);
    return member && member->link;
}

// In directory order, with links, folders and repeated names included, so a name listed here may
// still give nothing from Read.
std::vector<std::string> ZipArchive::Names() const {
    std::vector<std::string> names;
    for (const Member& member : members_) {
        names.push_back(member.name);
    }
    return names;
}

std::optional<std::string> ZipArchive::Read(std::string_view name) {
    const Member* member = Find(name);
    if (!member || member->link || member->folder) {
        return std::nullopt;
    }
    const std::string_view all = bytes_;
    const std::string shownName = "\"" + member->name + "\"";
    if (member->flags & kEncrypted) {
        throw ImportError("the archive's member " + shownName +
                          " is encrypted, which larkspan-import cannot read");
    }
    if (member->method != kStored && member->method != kDeflated) {
        throw ImportError("the archive's member " + shownName +
                          " is compressed in a way larkspan-import does not read (method " +
                          std::to_string(member->method) + ")");
    }
    // The declared size decides before a byte is inflated: a bomb's member
    // declares what it would become, and inflating stops there.
    if (member->size > kMostMemberBytes || member->size > unpackedLeft_) {
        throw ImportError("the archive would unpack to more than larkspan-import allows (" +
                          std::to_string(kMostMemberBytes >> 20) + " MiB a member, " +
                          std::to_string(kMostUnpackedBytes >> 20) +
                          " MiB in all): it may be a ZIP bomb");
    }
    if (member->method == kStored && member->packedSize != member->size) {
        Damaged("the member " + shownName + " is stored, but its two sizes differ");
    }
    const std::uint64_t local = member->localHeader;
    if (local + kLocalHeaderSize > all.size() || Read32(all, local) != kLocalSignature) {
        Damaged("the member " + shownName + " is not where its table of contents says");
    }
    // The name and extra lengths are taken from the local header, as its extra field may differ in
    // length from the directory's. A header at 0 with a name of 5 and an extra field of 28 puts
    // the data at 63.
    const std::uint64_t dataAt =
        local + kLocalHeaderSize + Read16(all, local + 26) + Read16(all, local + 28);
    if (dataAt + member->packedSize > all.size()) {
        Damaged("the member " + shownName + " is cut short");
    }
    // Cannot go below zero after the size check above. It is charged before unpacking, so a member
    // that then proves damaged has still used its share.
    unpackedLeft_ -= member->size;
    const std::string_view packed = all.substr(dataAt, member->packedSize);
    std::string content;
    if (member->method == kStored) {
        content.assign(packed);
    } else {
        content.resize(member->size);
        z_stream stream{};
        // Raw deflate, without zlib's own header: -15 window bits.
        if (inflateInit2(&stream, -15) != Z_OK) {
            throw ImportError("there is not memory enough to unpack the archive");
        }
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        // Both sizes fit zlib's 32-bit counts: the constructor refused a packed size of
        // 0xFFFFFFFF, and the declared size is within kMostMemberBytes.
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(content.data());
        stream.avail_out = static_cast<uInt>(content.size());
        int status = inflate(&stream, Z_FINISH);
        // Room for one byte more than declared tells a member that lies.
        unsigned char extra = 0;
        // The output is full but the stream has not ended. If 10 bytes were declared and 12 are
        // packed, the eleventh lands in `extra` and the member is refused; if only the end mark
        // was left, `extra` stays unused and the status becomes Z_STREAM_END.
        if (status == Z_BUF_ERROR && stream.avail_out == 0) {
            stream.next_out = &extra;
            stream.avail_out = 1;
            status = inflate(&stream, Z_FINISH);
            if (stream.avail_out == 0) {
                status = Z_DATA_ERROR;
            }
        }
        const uLong produced = stream.total_out;
        // Must come before the throw below, as z_stream frees nothing by itself.
        inflateEnd(&stream);
        // The count also catches a stream that ends early, which would leave the rest of `content`
        // as zero bytes.
        if (status != Z_STREAM_END || produced != member->size) {
            Damaged("the member " + shownName + " does not unpack to the size it declares");
        }
    }
    // Stored members are checked here too. crc32_z takes a size_t length, and the inner call gives
    // the starting value.
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                              content.size());
    if (crc != member->crc) {
        Damaged("the member " + shownName + " fails its checksum");
    }
    return content;
}

}  // namespace larkspan
