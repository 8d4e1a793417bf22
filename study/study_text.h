#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "study/line_list.h"

// Study files come from any editor on any system. The character set is read
// off the bytes: a byte order mark (UTF-8, UTF-16 LE or BE) decides; failing
// that, text with NUL bytes in every other place is UTF-16, text that is
// valid UTF-8 is UTF-8, and anything else is Windows-1252, the code page the
// format was first written in. Lines come out as well-formed UTF-8: what
// cannot be decoded becomes U+FFFD.
// Lines are split at CR LF, a lone CR or a lone LF; a final line end does
// not start another line, so empty text has no lines.
LineList DecodeStudyLines(std::string bytes);

// Splits text that is UTF-8 already.
LineList SplitStudyLines(std::string text);

// Reads a study file into lines. Anything but a readable regular file (a
// folder, a FIFO, a device, a missing file) has no lines, at once.
LineList ReadStudyFile(const std::filesystem::path& path);

bool IsValidUtf8(std::string_view bytes);
