// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// Larkspan's benchmarks. Every figure is a ratio against a baseline measured
// in the same run, the two taking turns, except the timer's jitter, the
// slowest hostile picture and the speech latency, which are absolute. Prints
// a table and writes the figures as JSON.
//
//   larkspan_bench WORK_FOLDER RESULTS_JSON
//
// Needs a display (the bench command starts Xvfb), wc, ls and djpeg, and for
// the speech figures PulseAudio, parec and speech-dispatcher with espeak-ng.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImageReader>
#include <QPixmap>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>

#include "bench/inputs.h"
#include "bench/measure.h"
#include "bench/review_figures.h"
#include "bench/speech_latency.h"
#include "checker/command_line.h"
#include "checker/study_check.h"
#include "checker/window_look.h"
#include "lettering/faces.h"
#include "lettering/title_text.h"
#include "picture/picture_decoder.h"
#include "picture/picture_loader.h"
#include "stepping/display_text.h"
#include "stepping/step.h"
#include "study/load_study.h"
#include "study/select_study.h"
#include "testing/hostile_pictures.h"
#include "testing/null_platform.h"
#include "window/form1.h"
#include "window/form1_layout.h"
#include "window/qt_platform_services.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

struct Figure {
    std::string key;
    std::string what;
    double value;
    double target;
    std::string runs;  // how it was measured
};

std::vector<Figure> figures;

void Report(Figure figure) {
    std::printf("%-24s %9.3f  (target <= %.2f)  %s\n%24s %s\n", figure.key.c_str(), figure.value,
                figure.target, figure.what.c_str(), "", figure.runs.c_str());
    std::fflush(stdout);
    figures.push_back(std::move(figure));
}

// Keeps a result alive so the compiler cannot drop the work that made it.
std::size_t sink = 0;

void StartupFigures(const fs::path& work) {
    const fs::path folder = work / "startup";
    MakeProgramFolder(folder, 40, 20);
    std::vector<long> rssSubject, rssBaseline;
    const Comparison c = Alternate(
        21,
        [&] {
            const ProcessRun run = RunProcess({LARKSPAN_PROBE, folder.string()}, true);
            rssSubject.push_back(run.peakRssKb);
            return run.ok ? run.seconds : NAN;
        },
        [&] {
            const ProcessRun run = RunProcess({BARE_WINDOW_PROBE}, true);
            rssBaseline.push_back(run.peakRssKb);
            return run.ok ? run.seconds : NAN;
        });
    Report({"startup_ratio", "start to first painted frame, vs a bare window", c.Ratio(), 1.2,
            c.Runs("ms", 1000)});
    std::vector<double> s(rssSubject.begin() + 1, rssSubject.end());
    std::vector<double> b(rssBaseline.begin() + 1, rssBaseline.end());
    Comparison rss{s, b};
    Report({"idle_rss_ratio", "peak RSS of the same runs", rss.Ratio(), 1.15, rss.Runs("kB", 1)});
}

double TimeLoad(const fs::path& folder, std::size_t* memory = nullptr) {
    Form1State state;
    const double seconds = Time([&] { LoadStudy(state, folder); });
    sink += static_cast<std::size_t>(state.List1.Count());
    if (memory) {
        *memory = state.List1.MemoryUsed();
    }
    return seconds;
}

void LoadFigures(const fs::path& work) {
    const fs::path million = work / "load-1m";
    const fs::path fourMillion = work / "load-4m";
    MakeProgramFolder(million, 1'000'000, 0);
    MakeProgramFolder(fourMillion, 4'000'000, 0);
    const std::string file = (million / "default.ini").string();

    const Comparison vsWc = Alternate(
        11, [&] { return TimeLoad(million); },
        [&] {
            return RunProcess({"wc", "-l", file}, false).seconds;
        });
    Report({"load_1m_ratio", "LoadStudy of 1,000,000 lines, vs wc -l", vsWc.Ratio(), 2.5,
            vsWc.Runs("ms", 1000)});

    // Both studies are far bigger than the processor's caches, so this
    // measures how the load grows, not how much of it a cache holds.
    const Comparison scaling = Alternate(
        11, [&] { return TimeLoad(fourMillion); }, [&] { return TimeLoad(million); });
    Report({"load_scaling", "LoadStudy of 4,000,000 lines, vs 1,000,000", scaling.Ratio(), 4.4,
            scaling.Runs("ms", 1000)});

    std::size_t memory = 0;
    TimeLoad(million, &memory);
    const double ratio = double(memory) / double(fs::file_size(file));
    Report({"load_1m_memory_ratio", "List1's memory after the load, vs the file's size", ratio, 1.5,
            std::to_string(memory / 1024) + " kB held for " +
                std::to_string(fs::file_size(file) / 1024) + " kB of file"});
}

void StepFigure(const fs::path& work) {
    // The million-line study of the load figures, made here when the step
    // figure runs alone.
    const fs::path million = work / "load-1m";
    if (!fs::exists(million / "default.ini")) {
        MakeProgramFolder(million, 1'000'000, 0);
    }
    Form1State state;
    LoadStudy(state, million);
    NullPlatform platform;
    const long lines = state.List1.Count();
    const Comparison c = Alternate(
        7,
        [&] {
            state.TxtCurrentListIndex = 0;
            const double seconds = Time([&] {
                for (long i = 1; i < lines; ++i) {
                    StepForward(state, platform);
                }
            });
            sink += state.TxtFortune.text.size();
            return seconds / double(lines - 1);
        },
        [&] {
            const double seconds = Time([&] {
                for (long i = 1; i < lines; ++i) {
                    sink += UpperCase(state.List1.Line(i)).size();
                }
            });
            return seconds / double(lines - 1);
        });
    Report({"step_overhead_ratio", "StepForward per text line, vs upper-casing it", c.Ratio(), 1.5,
            c.Runs("ns/step", 1e9)});
}

// The study checker on a million-line study, as larkspan-check checks a
// file: read, stepped through, its title measured, its characters looked up
// in the window's fonts. In English, in accented French in UTF-8, and in the
// same French in Windows-1252, each against `wc -l` of its own file.
void CheckFigure(const fs::path& work) {
    const fs::path folder = work / "check-1m";
    fs::create_directories(folder / "QNA");
    CheckSettings settings{folder / "QNA", InspectPicture, false};
    settings.measureTitle = TitleCutShort;
    settings.glyphCoverage = LookInWindow;
    settings.decodeBudget = kDecodeBudget;
    const struct {
        const char* key;
        const char* what;
        StudyText text;
    } studies[] = {
        {"check_1m_ratio", "CheckStudyFile of 1,000,000 lines in ASCII, vs wc -l",
         StudyText::Ascii},
        {"check_1m_utf8_ratio", "the same in accented UTF-8, vs wc -l", StudyText::AccentedUtf8},
        {"check_1m_windows_ratio", "the same in Windows-1252, vs wc -l",
         StudyText::AccentedWindows},
    };
    for (const auto& study : studies) {
        const fs::path file = folder / (std::string(study.key) + ".qna");
        WriteCheckStudy(file, 1'000'000, study.text);
        const Comparison c = Alternate(
            11,
            [&] {
                std::size_t findings = 0;
                const double seconds =
                    Time([&] { findings = CheckStudyFile(file, settings).size(); });
                return findings == 0 ? seconds : NAN;  // the study is clean
            },
            [&] {
                return RunProcess({"wc", "-l", file.string()}, false).seconds;
            });
        Report({study.key, study.what, c.Ratio(), 3, c.Runs("ms", 1000)});
        fs::remove(file);
    }
}

// The library check as larkspan-check runs it, over studies that each name
// a picture that is not there, so that each looks for the likely fix in the
// library and its folder of pictures: the figure is the time for 4,000
// studies, and how it grows from 1,000.
void CheckHintsFigure(const fs::path& work) {
    const auto checkLibrary = [&](int studies) {
        const fs::path library = work / ("hints-" + std::to_string(studies)) / "QNA";
        MakeLibraryWithMissingPictures(library, studies, 200);
        CheckerSetup setup{{library, InspectPicture}, "bench", "bench"};
        return [setup] {
            std::istringstream in;
            std::ostringstream out;
            std::ostringstream err;
            int status = 0;
            const double seconds = Time([&] { status = RunCheck({}, setup, in, out, err); });
            return status == kFoundErrors ? seconds : NAN;
        };
    };
    const std::function<double()> thousand = checkLibrary(1000);
    const std::function<double()> fourThousand = checkLibrary(4000);
    const Comparison c = Alternate(5, fourThousand, thousand);
    Report({"check_4k_hints_s", "larkspan-check of 4,000 studies with missing pictures, seconds",
            c.SubjectMedian(), 1, c.Runs("ms", 1000)});
    Report({"check_hints_scaling", "the same for 4,000 studies, vs 1,000", c.Ratio(), 4.4,
            c.Runs("ms", 1000)});
}

// The window on a program folder made for the figure, shown and exposed.
std::unique_ptr<Form1> OpenWindow(const fs::path& folder, long studyLines, int libraryFiles) {
    MakeProgramFolder(folder, studyLines, libraryFiles);
    auto form = std::make_unique<Form1>(folder);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
    return form;
}

void WindowStepFigure(const fs::path& work) {
    const std::unique_ptr<Form1> window = OpenWindow(work / "window-step", 2000, 5);
    Form1& form = *window;
    QWidget* step = form.findChild<QWidget*>(QString::fromLatin1(form1_layout::kStep.name));

    // The bare text area: same size, font, colours and centring.
    const QTextEdit* shown =
        form.findChild<QTextEdit*>(QString::fromLatin1(form1_layout::kTextArea.name));
    QTextEdit bare;
    bare.setFixedSize(shown->size());
    bare.setFont(shown->font());
    bare.setPalette(shown->palette());
    bare.setReadOnly(true);
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QTextOption centred = bare.document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    bare.document()->setDefaultTextOption(centred);
    bare.show();
    (void)QTest::qWaitForWindowExposed(&bare);

    constexpr int kSteps = 200;
    std::vector<QString> texts;
    for (int i = 0; i < kSteps; ++i) {
        QTest::mouseClick(step, Qt::LeftButton);
        texts.push_back(shown->toPlainText());
    }
    const Comparison c = Alternate(
        11,
        [&] {
            return Time([&] {
                       for (int i = 0; i < kSteps; ++i) {
                           QTest::mouseClick(step, Qt::LeftButton);
                           QApplication::processEvents();
                       }
                   }) /
                   kSteps;
        },
        [&] {
            return Time([&] {
                       for (const QString& text : texts) {
                           bare.setPlainText(text);
                           QApplication::processEvents();
                       }
                   }) /
                   kSteps;
        });
    Report({"window_step_ratio", "a Step click and repaint, vs a bare text area", c.Ratio(), 1.3,
            c.Runs("us/step", 1e6)});
}

// Waits until the picture decoder's threads have done and handed over.
void WaitForPictureDecoding() {
    while (PictureDecoder::BusyThreads() > 0) {
        QTest::qWait(1);
    }
    QApplication::processEvents();
}

// A step onto the photograph once the look-ahead has had its time, as when
// the cards before it are read, against a step from one card onto the next
// (window_step's operation): both a Step click handled and repainted.
void PictureAheadFigure(const fs::path& work, const fs::path& photo) {
    const fs::path folder = work / "picture-ahead";
    fs::create_directories(folder / "QNA");
    {
        std::ofstream study(folder / "default.ini", std::ios::binary);
        study << "PICTURES\r\n";
        for (int i = 0; i < 50; ++i) {
            study << "Q-the question before picture " << i << "\r\nA-its answer " << i << "\r\nP-"
                  << fs::absolute(photo).string() << "\r\n";
        }
    }
    Form1 form(folder);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QWidget* step = form.findChild<QWidget*>(QString::fromLatin1(form1_layout::kStep.name));
    QTest::mouseClick(step, Qt::LeftButton);  // the title
    const auto click = [&] {
        return Time([&] {
            QTest::mouseClick(step, Qt::LeftButton);
            QApplication::processEvents();
        });
    };
    // Each timed step comes after a pause, as it does when a person reads:
    // a step straight after another runs in warmer caches.
    const auto pause = [] { QTest::qWait(20); };
    Comparison c;
    for (int round = 0; round < 21; ++round) {
        click();  // from the picture (or the title) onto the question
        pause();
        const double card = click();
        WaitForPictureDecoding();
        pause();
        const double picture = click();
        if (round > 0 && form.State().Image1.picture) {  // the first warms the caches
            c.baseline.push_back(card);
            c.subject.push_back(picture);
        }
    }
    Report({"picture_ahead_ratio", "a step onto the JPEG decoded ahead, vs a step between cards",
            c.Ratio(), 1.5, c.Runs("ms", 1000)});
}

void PictureFigures(const fs::path& work) {
    const fs::path photo = work / "photo-6000x4000.jpg";
    MakePhoto(photo, 6000, 4000);
    Form1State state;
    state.List1.Append("T");
    state.List1.Append("P-" + photo.string());
    QtPlatformServices platform(nullptr);
    const auto stepOntoPicture = [&] {
        state.TxtCurrentListIndex = 0;
        state.Image1.picture.reset();
        const double seconds = Time([&] { StepForward(state, platform); });
        return state.Image1.picture ? seconds : NAN;
    };

    const Comparison vsDjpeg = Alternate(11, stepOntoPicture, [&] {
        return RunProcess({"djpeg", "-scale", "1/8", photo.string()}, false).seconds;
    });
    Report({"picture_ratio", "a step onto a 24-megapixel JPEG, vs djpeg -scale 1/8",
            vsDjpeg.Ratio(), 1.15, vsDjpeg.Runs("ms", 1000)});

    const QSize box = PictureBox();
    const Comparison vsFull = Alternate(5, stepOntoPicture, [&] {
        return Time([&] {
            // The limit is the whole program's: lifted for the full decode only.
            const int limit = QImageReader::allocationLimit();
            QImageReader::setAllocationLimit(0);
            QImageReader reader(QString::fromStdString(photo.string()));
            const QPixmap shown = QPixmap::fromImage(
                reader.read().scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            QImageReader::setAllocationLimit(limit);
            sink += static_cast<std::size_t>(shown.width());
        });
    });
    Report({"picture_vs_full_decode", "the same step, vs a full decode scaled to the box",
            vsFull.Ratio(), 0.5, vsFull.Runs("ms", 1000)});

    PictureAheadFigure(work, photo);
}

// The longest a step onto a picture holds the window up: valid files that
// are as costly to decode as the guards allow, and formats whose decoders
// cannot be cut short, each stepped onto three times with nothing decoded
// ahead. Beside each, the processor time its decode takes and its verdict.
void HostilePictureFigure(const fs::path& work) {
    const fs::path folder = work / "hostile";
    fs::create_directories(folder);
    struct Input {
        const char* name;
        std::function<bool(const fs::path&)> make;
    };
    // Made once and kept; false for a format Qt cannot write here.
    const auto written = [](std::function<std::string()> make) {
        return [make](const fs::path& path) {
            const std::string bytes = make();
            if (!bytes.empty()) {
                std::ofstream(path, std::ios::binary) << bytes;
            }
            return !bytes.empty();
        };
    };
    const Input inputs[] = {
        {"jpeg-499-scans.jpg", written([] { return ManyScanJpeg(5600, 5600, 499); })},
        {"jpeg-250-scans.jpg", written([] { return ManyScanJpeg(5600, 5600, 250); })},
        {"png-interlaced-5600.png", written([] { return GradientPng(5600, 5600, false, true); })},
        {"png-rgba-11200x2800.png", written([] { return GradientPng(11200, 2800, true, false); })},
        {"webp-noise-5792.webp", written([] { return NoisePicture(5792, 5792, "webp"); })},
        {"tiff-lzw-noise-5600x4000.tif", written([] { return NoisePicture(5600, 4000, "tiff"); })},
    };
    const char* const verdicts[] = {"shown",           "missing",        "not a file",
                                    "unreadable",      "no picture",     "file too big",
                                    "too many pixels", "too many scans", "too slow"};
    double worst = 0;
    std::string worstName;
    std::string each;
    for (const Input& input : inputs) {
        const fs::path path = folder / input.name;
        if (!fs::exists(path) && !input.make(path)) {
            continue;  // a format Qt cannot write here
        }
        double held = 0;
        for (int run = 0; run < 3; ++run) {
            QtPlatformServices platform(nullptr);
            held = std::max(held, Time([&] { sink += !platform.LoadPictureFile(path.string()); }));
            WaitForPictureDecoding();
        }
        const PictureFacts facts = DecodePicture(path.string(), PictureBox()).facts;
        each += std::string("\n").append(26, ' ') + input.name + ": held " +
                std::to_string(int(held * 1000)) + " ms, decoded in " +
                std::to_string(facts.decodeTime.count()) + " ms of processor, " +
                verdicts[static_cast<int>(facts.verdict)];
        if (held > worst) {
            worst = held;
            worstName = input.name;
        }
    }
    Report({"hostile_picture_worst_ms", "the longest a step onto a hostile picture waits",
            worst * 1000, 1250, "3 steps onto each; worst " + worstName + each});
}

void RefreshFigure(const fs::path& work) {
    const fs::path folder = work / "refresh-10k";
    if (!fs::exists(folder / "QNA" / "study-109999.qna")) {
        MakeProgramFolder(folder, 3, 10'000);
    }
    Form1State state;
    const std::string library = (folder / "QNA").string();
    const Comparison c = Alternate(
        11,
        [&] {
            const double seconds = Time([&] { RefreshStudyList(state, folder); });
            return state.File1.names.size() == 10'000 ? seconds : NAN;
        },
        [&] {
            return RunProcess({"ls", "-1", library}, false).seconds;
        });
    Report({"refresh_10k_ratio", "RefreshStudyList of 10,000 files, vs ls -1", c.Ratio(), 1.5,
            c.Runs("ms", 1000)});
}

// Records when each tick of the window's timer arrives.
class TickRecorder : public QObject {
public:
    std::vector<Clock::time_point> ticks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            ticks.push_back(Clock::now());
        }
        return QObject::eventFilter(watched, event);
    }
};

void TimerFigure(const fs::path& work) {
    const std::unique_ptr<Form1> window = OpenWindow(work / "timer", 40, 3);
    Form1& form = *window;
    auto* speed = form.findChild<QComboBox*>(QString::fromLatin1(form1_layout::kSpeedList.name));
    speed->setCurrentIndex(speed->findText(QStringLiteral("1")));
    TickRecorder recorder;
    form.findChild<QTimer*>()->installEventFilter(&recorder);
    QTest::mouseClick(form.findChild<QWidget*>(QString::fromLatin1(form1_layout::kStart.name)),
                      Qt::LeftButton);
    const long before = form.State().TxtCurrentListIndex;
    // An event loop as the program runs one: QTest::qWait would sleep
    // 10 ms at a time between its looks at the events.
    QEventLoop loop;
    QTimer::singleShot(21'500, &loop, &QEventLoop::quit);
    loop.exec();

    double worst = 0;
    for (std::size_t i = 1; i < recorder.ticks.size(); ++i) {
        const double interval =
            std::chrono::duration<double, std::milli>(recorder.ticks[i] - recorder.ticks[i - 1])
                .count();
        worst = std::max(worst, std::abs(interval - 1000));
        if (std::getenv("LARKSPAN_BENCH_VERBOSE")) {
            std::printf("  interval %zu: %.3f ms\n", i, interval);
        }
    }
    const long steps = form.State().TxtCurrentListIndex - before;
    Report({"timer_jitter_ms", "largest deviation of a step interval from 1000 ms", worst, 5,
            std::to_string(recorder.ticks.size() - 1) + " intervals, " + std::to_string(steps) +
                " steps"});
}

// A person hears a voice that starts within about 300 ms of the key press as
// starting with it; the figure includes the sink's own buffering and the 10 ms
// in which the recording reaches the benchmark.
void SpeechFigure(const fs::path& work) {
    const SpeechFigures speech = MeasureSpeech(work / "speech", 11);
    if (!speech.skipped.empty()) {
        std::printf("%-24s skipped: %s\n", "speech_latency_ms", speech.skipped.c_str());
        return;
    }
    Report({"speech_latency_ms", "a Step onto a question to its first sound at the sink",
            speech.latency.SubjectMedian() * 1000, 300,
            speech.latency.Runs("ms", 1000) + ", the second a bare spd_say of the same words"});
    Report({"speech_latency_ratio", "that latency vs a bare spd_say of the same words",
            speech.latency.Ratio(), 1.5, speech.latency.Runs("ms", 1000)});
    Report({"speech_first_step_ratio", "the first Step as Read Aloud is turned on, vs off",
            speech.firstStep.Ratio(), 1.5, speech.firstStep.Runs("ms", 1000)});
}

void ReviewGroup(const fs::path& work) {
    ReviewFigures(work, [](const std::string& key, const std::string& what, double value,
                           double target, const std::string& runs) {
        Report({key, what, value, target, runs});
    });
}

void WriteResults(const fs::path& path) {
    std::ofstream out(path);
    out << "{\n";
    for (std::size_t i = 0; i < figures.size(); ++i) {
        out << "  \"" << figures[i].key << "\": ";
        // JSON has no NaN: a figure whose runs failed has no value.
        if (std::isfinite(figures[i].value)) {
            out << figures[i].value;
        } else {
            out << "null";
        }
        out << (i + 1 < figures.size() ? ",\n" : "\n");
    }
    out << "}\n";
}

}  // namespace

}  // namespace larkspan

int main(int argc, char* argv[]) {
    using namespace larkspan;
    if (argc < 3) {
        std::cerr << "usage: larkspan_bench WORK_FOLDER RESULTS_JSON [GROUP...]\n"
                     "groups, all by default:\n"
                     "  startup load step check hints window picture hostile refresh timer speech\n"
                     "  review\n";
        return 2;
    }
    const std::vector<std::string> groups(argv + 3, argv + argc);
    const auto wanted = [&](const char* group) {
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    QApplication application(argc, argv);
    SubstituteMissingFaces();
    const fs::path work = argv[1];
    fs::create_directories(work);

    std::printf(
        "Each ratio is the median of the subject over the median of its baseline,\n"
        "the two run in turn; 'halves differ by' compares the first and second half\n"
        "of the runs, to show the medians have settled.\n\n");
    const std::pair<const char*, void (*)(const fs::path&)> all[] = {
        {"startup", StartupFigures}, {"load", LoadFigures},
        {"step", StepFigure},        {"check", CheckFigure},
        {"hints", CheckHintsFigure}, {"window", WindowStepFigure},
        {"picture", PictureFigures}, {"hostile", HostilePictureFigure},
        {"refresh", RefreshFigure},  {"timer", TimerFigure},
        {"speech", SpeechFigure},    {"review", ReviewGroup}};
    for (const auto& [group, run] : all) {
        if (wanted(group)) {
            run(work);
        }
    }
    WriteResults(argv[2]);
    std::printf("\nwritten to %s\n", argv[2]);
    return sink == 0;  // never: keeps the measured work
}
