// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "window/progress_view.h"

#include <algorithm>
#include <cmath>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "schedule/calendar.h"

namespace larkspan {

namespace {

constexpr int kBarWidth = 8;
constexpr int kBarGap = 2;
constexpr int kChartHeight = 120;

QGroupBox* Column(const QString& title, const ProgressStatistics& figures, TimeMs now,
                  const QString& name, QWidget* parent) {
    auto* column = new QGroupBox(title, parent);
    column->setObjectName(name);
    auto* layout = new QVBoxLayout(column);
    auto* text = new QPlainTextEdit(FiguresText(figures), column);
    text->setObjectName(name + QStringLiteral("Figures"));
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text->setAccessibleName(title);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As large as its lines, which it shows whole.
    const QStringList lines = FiguresText(figures).split(u'\n');
    int widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, text->fontMetrics().horizontalAdvance(line));
    }
    const int margins =
        2 * (text->frameWidth() + static_cast<int>(text->document()->documentMargin())) + 8;
    text->setFixedSize(
        widest + margins,
        text->fontMetrics().lineSpacing() * static_cast<int>(lines.size()) + margins);
    layout->addWidget(text);
    auto* chart = new DueChart(figures, now, column);
    chart->setObjectName(name + QStringLiteral("Chart"));
    layout->addWidget(chart);
    return column;
}

}  // namespace

QString FiguresText(const ProgressStatistics& figures) {
    QStringList lines;
    lines << QStringLiteral("Due today and overdue: %1 (overdue: %2)")
                 .arg(figures.dueToday + figures.overdue)
                 .arg(figures.overdue);
    lines << QStringLiteral("New: %1").arg(figures.newCards);
    lines << QStringLiteral("Learning: %1").arg(figures.learning);
    lines << QStringLiteral("Learned: %1").arg(figures.learned);
    if (const std::optional<double> retention = figures.TrueRetention()) {
        lines << QStringLiteral("True retention, last 30 days: %1% of %2 reviews")
                     .arg(static_cast<int>(std::lround(*retention * 100)))
                     .arg(figures.retentionReviews);
    } else {
        lines << QStringLiteral("True retention, last 30 days: no reviews of learned cards yet");
    }
    return lines.join(u'\n');
}

QString DueDaysText(const ProgressStatistics& figures, TimeMs now) {
    const LocalDays days(now, kStatisticsDays);
    QStringList due;
    for (int day = 0; day < kStatisticsDays; ++day) {
        if (const long count = figures.dueOnDay[static_cast<std::size_t>(day)]; count > 0) {
            const QString when = day == 0 ? QStringLiteral("today")
                                          : QString::fromStdString(ShortDate(days.StartOf(day)));
            due << QStringLiteral("%1 on %2").arg(count).arg(when);
        }
    }
    if (due.isEmpty()) {
        return QStringLiteral("No cards are due in the next 30 days.");
    }
    return QStringLiteral("Cards due in the next 30 days: %1.").arg(due.join(QStringLiteral(", ")));
}

DueChart::DueChart(const ProgressStatistics& figures, TimeMs now, QWidget* parent)
    : QWidget(parent), figures_(figures) {
    setAccessibleName(QStringLiteral("Cards due on each of the next 30 days"));
    setAccessibleDescription(DueDaysText(figures, now));
    // A screen reader reaches it with Tab and reads its description.
    setFocusPolicy(Qt::TabFocus);
}

QSize DueChart::sizeHint() const {
    return {kStatisticsDays * (kBarWidth + kBarGap) + 48, kChartHeight + 36};
}

void DueChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int labels = metrics.height();
    const QRect plot(32, labels / 2 + 4, kStatisticsDays * (kBarWidth + kBarGap),
                     height() - 2 * labels - 12);
    const long most =
        std::max(1L, *std::max_element(figures_.dueOnDay.begin(), figures_.dueOnDay.end()));

    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRect(0, plot.top() - labels / 2, plot.left() - 4, labels),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(most));
    painter.drawText(QRect(0, plot.bottom() - labels / 2, plot.left() - 4, labels),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    for (int day = 0; day < kStatisticsDays; ++day) {
        const long count = figures_.dueOnDay[static_cast<std::size_t>(day)];
        const int bar = static_cast<int>(static_cast<double>(plot.height()) *
                                         static_cast<double>(count) / static_cast<double>(most));
        const int left = plot.left() + kBarGap + day * (kBarWidth + kBarGap);
        painter.fillRect(QRect(left, plot.bottom() - bar, kBarWidth, bar),
                         palette().color(QPalette::Highlight));
    }
    const int below = plot.bottom() + 4;
    painter.drawText(QRect(plot.left(), below, 80, labels), Qt::AlignLeft, QStringLiteral("today"));
    painter.drawText(QRect(plot.right() - 120, below, 124, labels), Qt::AlignRight,
                     QStringLiteral("in 29 days"));
    if (hasFocus()) {
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ShowProgressView(QWidget* parent, const QString& study, const ProgressStatistics& studyFigures,
                      const ProgressStatistics& libraryFigures, TimeMs now) {
    QDialog view(parent);
    view.setObjectName(QStringLiteral("ProgressView"));
    view.setWindowTitle(QStringLiteral("Progress"));
    auto* layout = new QVBoxLayout(&view);
    auto* columns = new QHBoxLayout;
    columns->addWidget(Column(QStringLiteral("This study: %1").arg(study), studyFigures, now,
                              QStringLiteral("Study"), &view));
    columns->addWidget(
        Column(QStringLiteral("Library"), libraryFigures, now, QStringLiteral("Library"), &view));
    layout->addLayout(columns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &view);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    layout->addWidget(buttons);
    view.findChild<QPlainTextEdit*>(QStringLiteral("StudyFigures"))->setFocus();
    view.exec();
}

}  // namespace larkspan
