// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "bench/measure.h"

namespace larkspan {

// Review's figures, each a ratio of medians measured in one run: a grade
// recorded against a bare SQLite insert and commit with the same settings,
// review turned on for a 100,000-card study against loading it, and the
// library's progress figures over a million logged reviews against one SQL
// pass over them. `report` prints and keeps each.
using ReportFigure = std::function<void(const std::string& key, const std::string& what,
                                        double value, double target, const std::string& runs)>;

void ReviewFigures(const std::filesystem::path& work, const ReportFigure& report);

}  // namespace larkspan
