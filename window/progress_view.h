// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>
#include <QWidget>

#include "schedule/progress_statistics.h"

namespace larkspan {

// The figures of one study or of the library as lines of text: what a
// screen reader reads, and what the view shows beside the chart.
QString FiguresText(const ProgressStatistics& figures);

// The chart's bars in words: the cards due on each of the next 30 days
// that has any, by date.
QString DueDaysText(const ProgressStatistics& figures, TimeMs now);

// A bar for each of the next 30 days, today first, as high as the cards
// due on it, drawn with QPainter; it describes itself to assistive
// technology with DueDaysText.
class DueChart : public QWidget {
    Q_OBJECT
public:
    DueChart(const ProgressStatistics& figures, TimeMs now, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressStatistics figures_;
};

// Review > Progress…: the current study's figures beside the library's,
// each with its chart, in a box of its own; returns once it is closed.
void ShowProgressView(QWidget* parent, const QString& study, const ProgressStatistics& studyFigures,
                      const ProgressStatistics& libraryFigures, TimeMs now);

}  // namespace larkspan
