// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Schedules review histories with ts-fsrs, the reference FSRS scheduler, for
// the differential test. Each line of standard input is one history:
//   FUZZ RETENTION TIME GRADE TIME GRADE ...
// (FUZZ 0 or 1, times in milliseconds since the epoch, grades 1 to 4). Each
// line of output gives the card after each review, separated by " | ":
//   STATE DUE STABILITY DIFFICULTY SCHEDULED_DAYS LEARNING_STEPS REPS LAPSES ELAPSED_DAYS
'use strict';

const { fsrs, createEmptyCard } = require('ts-fsrs');

const schedulers = new Map();
const schedulerFor = (fuzz, retention) => {
    const key = `${fuzz} ${retention}`;
    if (!schedulers.has(key)) {
        schedulers.set(key, fsrs({ enable_fuzz: fuzz, request_retention: retention }));
    }
    return schedulers.get(key);
};

const input = require('fs').readFileSync(0, 'utf8');
const output = [];
for (const line of input.split('\n')) {
    if (line.trim() === '') {
        continue;
    }
    const fields = line.trim().split(/\s+/);
    const scheduler = schedulerFor(fields[0] === '1', Number(fields[1]));
    let card = createEmptyCard(new Date(Number(fields[2])));
    const steps = [];
    for (let i = 2; i + 1 < fields.length; i += 2) {
        card = scheduler.next(card, new Date(Number(fields[i])), Number(fields[i + 1])).card;
        steps.push([card.state, card.due.getTime(), card.stability, card.difficulty,
            card.scheduled_days, card.learning_steps, card.reps, card.lapses,
            card.elapsed_days].join(' '));
    }
    output.push(steps.join(' | '));
}
process.stdout.write(output.join('\n') + '\n');
