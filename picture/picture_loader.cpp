// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "picture/picture_loader.h"

#include <cstdio>
#include <limits>
#include <new>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImageReader>

#include "picture/jpeg_scans.h"
#include "picture/picture_guards.h"
#include "stepping/form1_state.h"
#include "stepping/twips.h"
#include "study/file_access.h"

namespace larkspan {

namespace {

PictureVerdict Verdict(const ReadFailure& failure) {
    switch (failure.why) {
        case ReadFailure::Why::Missing:
            return PictureVerdict::Missing;
        case ReadFailure::Why::Folder:
        case ReadFailure::Why::NotAFile:
            return PictureVerdict::NotAFile;
        case ReadFailure::Why::TooBig:
            return PictureVerdict::FileTooBig;
        case ReadFailure::Why::Refused:
            break;
    }
    return PictureVerdict::Unreadable;
}

// Qt's decoders say what is wrong with a picture's data in warnings ("Corrupt
// JPEG data: premature end of data segment") and go on to give what they
// could. While a thread decodes, what its decoder says is noted here instead
// of reaching the program's output: a warning means that part of the
// picture is missing or wrong. Messages of every other thread pass on.
thread_local bool* decoderWarned = nullptr;
// The handler that was in place before this one. Written once, on the main
// thread as the application object is made, before any decoding thread
// exists; only read after that.
QtMessageHandler passOn = nullptr;

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (decoderWarned && type != QtFatalMsg) {
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            *decoderWarned = true;
        }
        return;
    }
    if (passOn) {
        passOn(type, context, text);
    } else {
        std::fputs(qPrintable(qFormatLogMessage(type, context, text) + QLatin1Char('\n')), stderr);
    }
}

// Qt's image plugins need the application object, so no picture is decoded
// before it exists; installed as it is made, the handler is in place before
// the first decode, wherever that runs.
void InstallDecoderMessages() {
    passOn = qInstallMessageHandler(OnMessage);
}
Q_COREAPP_STARTUP_FUNCTION(InstallDecoderMessages)

class DecoderMessages {
public:
    DecoderMessages() { decoderWarned = &warned; }
    ~DecoderMessages() { decoderWarned = nullptr; }
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;

    bool warned = false;
};

// A GIF's last byte is its trailer, 0x3B; Qt's reader shows a GIF cut short
// as far as it got, the rest black, and says nothing.
bool IsGifCutShort(std::string_view bytes) {
    return bytes.starts_with("GIF8") && !bytes.ends_with('\x3B');
}

// What Qt's own allocation check reckons an image of `size` in `format`
// takes: its rows padded to whole 32-bit words.
std::uint64_t DecodedBytes(QSize size, QImage::Format format) {
    // A format the reader cannot tell before decoding (GIF, WebP) comes out
    // as 32-bit pixels.
    const int bits = format == QImage::Format_Invalid
                         ? 32
                         : static_cast<int>(QImage::toPixelFormat(format).bitsPerPixel());
    const std::uint64_t bytesPerLine = (std::uint64_t(size.width()) * bits + 31) / 32 * 4;
    return bytesPerLine * std::uint64_t(size.height());
}

}  // namespace

QSize PictureBox() {
    return {TwipsToPixels(kPictureWidthTwips), TwipsToPixels(kPictureHeightTwips)};
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{
        static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::int64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

DecodedPicture DecodePicture(const std::string& path, QSize size, std::chrono::milliseconds budget,
                             const std::atomic<bool>* abandoned, const LoaderSeams& seams) {
    DecodeBudget spent(budget, abandoned, seams.clocks);
    DecodedPicture decoded;
    PictureFacts& facts = decoded.facts;
    // The reader's allocation limit refuses a huge or hostile image instead
    // of letting it eat the memory; no picture that fits in it needs a file
    // bigger than it either.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const std::size_t mostBytes =
        limitBytes > 0 ? std::size_t(limitBytes) : std::numeric_limits<std::size_t>::max();
    const std::optional<FileIdentity> before = IdentityOf(path);
    std::optional<std::string> bytes;
    try {
        // Read by hand so that only a regular file is ever read: a FIFO or
        // a device named in a study would otherwise hang the decoder.
        bytes = seams.read ? seams.read(path, mostBytes) : ReadRegularFile(path, mostBytes);
    } catch (const std::bad_alloc&) {
        facts.verdict = PictureVerdict::Unreadable;
        return decoded;
    }
    // A file replaced while it was read is no file in particular.
    if (before && before == IdentityOf(path)) {
        decoded.file = before;
    }
    if (!bytes) {
        facts.verdict = Verdict(WhyNotRead(path, mostBytes));
        return decoded;
    }
    const int jpegScans = CountJpegScans(*bytes, kMostJpegScans);
    if (jpegScans > kMostJpegScans) {
        facts.verdict = PictureVerdict::TooManyScans;
        return decoded;
    }
    const DecoderMessages messages;
    // Qt's JPEG reader asks for 4 kB at a time, in which a hostile file
    // packs seventy scans and a third of a second of decoding. It takes a
    // short read as it comes, so it gets 1 kB: the budget is then kept to
    // within a tenth of a second.
    DeadlineDevice input(*bytes, spent, jpegScans > 0 ? 1024 : std::numeric_limits<qint64>::max());
    // Unbuffered, so that the decoder's every read reaches the budget.
    input.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    // Decoding straight to a small size would slip past the allocation limit
    // for some formats (PNG streams its rows) and spend seconds inflating
    // gigabytes, so the limit is applied to the size as stored, in the
    // format the decoder will store it in (a 16-bit PNG takes 8 bytes a
    // pixel, not 4).
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        facts.width = upright.width();
        facts.height = upright.height();
        facts.fullDecodeBytes = DecodedBytes(stored, reader.imageFormat());
    }
    if (limitBytes > 0 && facts.fullDecodeBytes > std::uint64_t(limitBytes)) {
        facts.verdict = PictureVerdict::TooManyPixels;
        return decoded;
    }
    // The box stretches whatever it shows, so decoding at its size loses
    // nothing and costs a fraction of a full decode. The size asked for is
    // that of the image as stored, before it is turned upright.
    reader.setScaledSize(turned ? size.transposed() : size);
    QImage image = reader.read();
    facts.decodeTime = spent.Used();
    // Cut short, a decoder may still hand over what it had; and a decoder
    // that cannot be cut short is judged by what it took.
    if (input.RanOut() || spent.Abandoned() || facts.decodeTime > budget) {
        facts.verdict = PictureVerdict::TooSlow;
        return decoded;
    }
    if (image.isNull()) {
        facts.verdict = PictureVerdict::NoPicture;
        return decoded;
    }
    facts.verdict = PictureVerdict::Shown;
    facts.damaged = messages.warned || IsGifCutShort(*bytes);
    decoded.image = std::move(image);
    return decoded;
}

PictureFacts InspectPicture(const std::filesystem::path& file) {
    return DecodePicture(file.string(), PictureBox()).facts;
}

}  // namespace larkspan
