// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/zoom.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "study/settings_file.h"

namespace larkspan::zoom {

int Larger(int percent) {
    const int* next = std::upper_bound(std::begin(kSteps), std::end(kSteps), percent);
    return next == std::end(kSteps) ? std::end(kSteps)[-1] : *next;
}

int Smaller(int percent) {
    const int* at = std::lower_bound(std::begin(kSteps), std::end(kSteps), percent);
    return at == std::begin(kSteps) ? kSteps[0] : at[-1];
}

int Step(int percent) {
    if (percent < kSteps[0] || percent > std::end(kSteps)[-1]) {
        return kActualSize;
    }
    return *std::prev(std::upper_bound(std::begin(kSteps), std::end(kSteps), percent));
}

QRect Rect(const QRect& designed, int percent) {
    return {Pixels(designed.x(), percent), Pixels(designed.y(), percent),
            Pixels(designed.width(), percent), Pixels(designed.height(), percent)};
}

int ZoomedStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    return Pixels(QProxyStyle::pixelMetric(metric, option, widget), percent_);
}

}  // namespace larkspan::zoom

namespace larkspan {

namespace {

constexpr std::string_view kZoomKey = "zoom";

}  // namespace

int KeptZoom(const std::filesystem::path& programFolder) {
    const auto settings = LoadSettings(programFolder);
    const auto kept = settings.find(kZoomKey);
    if (kept == settings.end()) {
        return zoom::kActualSize;
    }
    int percent = 0;
    const std::string& text = kept->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), percent);
    if (error != std::errc() || end != text.data() + text.size()) {
        return zoom::kActualSize;
    }
    return zoom::Step(percent);
}

std::string KeepZoom(const std::filesystem::path& programFolder, int percent) {
    return SaveSettings(programFolder, {{kZoomKey, std::to_string(percent)}});
}

}  // namespace larkspan
