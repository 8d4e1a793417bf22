// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/accessible_texts.h"

#include "lettering/qt_text.h"
#include "stepping/display_text.h"

namespace larkspan {

namespace accessible_texts {

namespace {

// A study line has no length limit; a name read aloud needs one.
constexpr qsizetype kMostFileNameCharacters = 200;

}  // namespace

QString PictureName(std::string_view path) {
    // The folder is where the study's author keeps pictures; the file's name
    // is what tells one picture from the next.
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return QStringLiteral("Picture: ") + ToDisplayText(file, kMostFileNameCharacters);
}

QString AutoPlayStatus(bool running) {
    return running ? QStringLiteral("Auto-play: running") : QStringLiteral("Auto-play: stopped");
}

QString Spoken(const SpokenStep& step) {
    return ToDisplayText(step.words, kMostCharactersShown);
}

QString IntervalValue(std::string_view entry) {
    const QString seconds = ToDisplayText(entry);
    return seconds +
           (seconds == QLatin1String("1") ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

QString AutoPlayStarted(std::string_view entry) {
    return QStringLiteral("Auto-play running, every ") + IntervalValue(entry);
}

QString NothingToShow(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("The current study has nothing to show");
    }
    return QStringLiteral("The study %1 has nothing to show")
        .arg(name.left(kMostFileNameCharacters));
}

}  // namespace accessible_texts

}  // namespace larkspan
