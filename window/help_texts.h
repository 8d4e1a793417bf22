// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>

#include "stepping/platform_services.h"

namespace larkspan {

// The Help menu: what each item shows, word for word. CR starts a new line.

std::string BasicHelpText();
std::string RollingYourOwnText(const std::filesystem::path& libraryFolder);
std::string SampleStudyText();
std::string AboutUsingPicturesText();
std::string AboutText();

// Each shows its boxes one after another and returns once the last is closed.
void ShowBasicHelp(PlatformServices& platform);
void ShowRollingYourOwn(PlatformServices& platform, const std::filesystem::path& programFolder);
void ShowAboutUsingPictures(PlatformServices& platform);
void ShowAbout(PlatformServices& platform);

// The credit notice at the foot of the window.
std::string CreditNotice();

}  // namespace larkspan
