// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "study/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "study/file_access.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct Line {
    std::string_view text;  // without its end
    std::string_view end;   // "\n", "\r\n", "\r", or empty for a last line without one
};

std::vector<Line> Lines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const std::size_t at = bytes.find_first_of("\r\n");
        if (at == std::string_view::npos) {
            lines.push_back({bytes, {}});
            break;
        }
        const std::size_t endSize = bytes.substr(at, 2) == "\r\n" ? 2 : 1;
        lines.push_back({bytes.substr(0, at), bytes.substr(at, endSize)});
        bytes.remove_prefix(at + endSize);
    }
    return lines;
}

// The key of a "key=value" line; nothing for a comment or any other line.
std::optional<std::pair<std::string_view, std::string_view>> Setting(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (line.starts_with('#') || equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1))};
}

// Links followed to the file they name, and no further: a loop of links
// names none.
constexpr int kMostLinks = 40;

// The file a settings file at `file` is: itself, or the file its links lead
// to. Nothing for a loop of links.
std::optional<fs::path> FileNamed(fs::path file) {
    std::error_code error;
    for (int links = 0; links < kMostLinks; ++links) {
        if (!fs::is_symlink(fs::symlink_status(file, error))) {
            return file;
        }
        const fs::path target = fs::read_symlink(file, error);
        if (error) {
            return std::nullopt;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return std::nullopt;
}

std::string WhyUnreadable(const fs::path& file) {
    const ReadFailure failure = WhyNotRead(file, kMostSettingsBytes);
    switch (failure.why) {
        case ReadFailure::Why::Missing:
            break;
        case ReadFailure::Why::Folder:
        case ReadFailure::Why::NotAFile:
            return "it is not a file.";
        case ReadFailure::Why::TooBig:
            return "it is bigger than a settings file can be.";
        case ReadFailure::Why::Refused:
            return failure.detail.empty() ? "it cannot be read."
                                          : "it cannot be read: " + failure.detail + ".";
    }
    return "it cannot be read.";
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Written beside the file and renamed over it, so that a full disk or a
// crash leaves the old settings, never half of the new.
bool ReplaceFile(const fs::path& file, std::string_view bytes, std::optional<mode_t> mode) {
    std::string temporary = file.native() + ".XXXXXX";
    const FileDescriptor fd(::mkstemp(temporary.data()));
    if (!fd.valid()) {
        return false;
    }
    const bool written = (!mode || ::fchmod(fd.get(), *mode) == 0) && WriteAll(fd.get(), bytes) &&
                         ::fsync(fd.get()) == 0;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::map<std::string, std::string, std::less<>> LoadSettings(const fs::path& programFolder) {
    std::map<std::string, std::string, std::less<>> settings;
    const std::optional<std::string> bytes =
        ReadRegularFile(programFolder / kSettingsFileName, kMostSettingsBytes);
    if (!bytes) {
        return settings;
    }
    for (const Line& line : Lines(*bytes)) {
        if (const auto setting = Setting(line.text)) {
            settings.insert_or_assign(std::string(setting->first), std::string(setting->second));
        }
    }
    return settings;
}

std::string SaveSettings(const fs::path& programFolder,
                         const std::vector<std::pair<std::string_view, std::string>>& ours) {
    const std::optional<fs::path> named = FileNamed(programFolder / kSettingsFileName);
    if (!named) {
        return "settings.ini is a link that leads to no file.";
    }
    const fs::path& file = *named;

    // What is there is kept whole, or the file is not touched.
    std::string old;
    std::optional<mode_t> mode;
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            return "settings.ini cannot be kept: it is not a file.";
        }
        if (status.st_nlink > 1) {
            return "settings.ini cannot be kept: it has other names, which a new file would "
                   "leave with the old settings.";
        }
        if ((status.st_mode & S_IWUSR) == 0) {
            return "settings.ini cannot be kept: it is read-only.";
        }
        std::optional<std::string> bytes = ReadRegularFile(file, kMostSettingsBytes);
        if (!bytes) {
            return "settings.ini cannot be kept: " + WhyUnreadable(file);
        }
        old = std::move(*bytes);
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return "settings.ini cannot be kept: " + WhyUnreadable(file);
    }

    std::vector<bool> written(ours.size(), false);
    const std::vector<Line> lines = Lines(old);
    // New lines end as the file's own do.
    std::string_view end = "\n";
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            end = line.end;
            break;
        }
    }
    std::string bytes;
    for (const Line& line : lines) {
        const auto setting = Setting(line.text);
        std::size_t mine = ours.size();
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (setting && setting->first == ours[i].first) {
                mine = i;
            }
        }
        if (mine == ours.size()) {
            bytes.append(line.text).append(line.end);
        } else if (!written[mine]) {
            // The first of our lines holds the setting where it was.
            written[mine] = true;
            bytes.append(ours[mine].first).append("=").append(ours[mine].second);
            bytes.append(line.end.empty() ? end : line.end);
        }
    }
    const bool adds = std::find(written.begin(), written.end(), false) != written.end();
    if (adds && !lines.empty() && lines.back().end.empty() && !bytes.ends_with(end)) {
        bytes.append(end);
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (!written[i]) {
            bytes.append(ours[i].first).append("=").append(ours[i].second).append(end);
        }
    }
    if (!ReplaceFile(file, bytes, mode)) {
        return "settings.ini cannot be written in " + file.parent_path().string() + ".";
    }
    return {};
}

}  // namespace larkspan
