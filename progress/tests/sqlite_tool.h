// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <filesystem>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace larkspan {

// What SQLite's own command-line tool makes of a database: the output of
// `sqlite3 -readonly FILE SQL`, or why it failed.
inline std::string AskSqlite(const std::filesystem::path& file, const std::string& sql) {
    const TempFolder home;
    const ProgramRun run =
        RunProgram(SQLITE3, {"-readonly", file.string(), sql}, home.path(), home.path());
    if (run.status != 0) {
        return "sqlite3 failed: " + run.err;
    }
    return run.out;
}

}  // namespace larkspan
