// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

namespace larkspan {

// The tables of schema version 1, as that version made them.
inline constexpr const char* kSchemaVersion1 = R"(
    CREATE TABLE progress(
        card BLOB PRIMARY KEY,
        state INTEGER NOT NULL,
        due INTEGER NOT NULL,
        stability REAL NOT NULL,
        difficulty REAL NOT NULL,
        elapsed_days INTEGER NOT NULL,
        scheduled_days INTEGER NOT NULL,
        learning_steps INTEGER NOT NULL,
        reps INTEGER NOT NULL,
        lapses INTEGER NOT NULL,
        last_review INTEGER) WITHOUT ROWID;
    CREATE TABLE study_card(
        study TEXT NOT NULL,
        position INTEGER NOT NULL,
        card BLOB NOT NULL,
        text TEXT NOT NULL,
        PRIMARY KEY(study, position)) WITHOUT ROWID;
    CREATE TABLE review_log(
        id INTEGER PRIMARY KEY,
        card BLOB NOT NULL,
        study TEXT NOT NULL,
        time INTEGER NOT NULL,
        grade INTEGER NOT NULL,
        elapsed_days INTEGER NOT NULL,
        state_before INTEGER NOT NULL,
        state_after INTEGER NOT NULL);
    CREATE INDEX review_log_by_study ON review_log(study, time);
    CREATE INDEX review_log_by_time ON review_log(time);
    PRAGMA user_version = 1;)";

}  // namespace larkspan
