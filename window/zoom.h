// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>

#include <QProxyStyle>
#include <QRect>

namespace larkspan {

// The window's zoom, for people who see it better larger: every place, size
// and face of the window in proportion, in percent of the size it was
// designed at. At 100 it is the window as designed, to the pixel; at 200
// every control is exactly twice as large and twice as far from the corner.
namespace zoom {

inline constexpr int kActualSize = 100;
inline constexpr int kSteps[] = {100, 125, 150, 175, 200, 250, 300};

// The step after `percent`, or before it; the largest and smallest stay.
int Larger(int percent);
int Smaller(int percent);

// `percent` if it is a step, else the step nearest below it (Actual Size
// for anything out of range): a settings file may hold anything.
int Step(int percent);

// `pixels` of the window as designed, at `percent`.
constexpr int Pixels(int pixels, int percent) {
    return (pixels * percent + 50) / 100;
}

QRect Rect(const QRect& designed, int percent);

}  // namespace zoom

// The zoom kept in `programFolder`'s settings file ("zoom=150"), a step;
// Actual Size when there is none or it is not understood.
int KeptZoom(const std::filesystem::path& programFolder);

// Keeps `percent` there, every other line as it was (SaveSettings). Why it
// could not be kept; empty when it was.
std::string KeepZoom(const std::filesystem::path& programFolder, int percent);

namespace zoom {

// A face's point size at `percent`.
constexpr double Points(double points, int percent) {
    return points * percent / 100;
}

// The application's style with every size it measures (a scroll bar's
// width, a frame's, a button's margin) at a zoom, so that the parts of a
// control that its style draws grow with the control.
class ZoomedStyle : public QProxyStyle {
public:
    explicit ZoomedStyle(int percent) : percent_(percent) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    int percent_;
};

}  // namespace zoom

}  // namespace larkspan
