// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

// The importer's benchmark: larkspan-import bringing in every KVTML file
// Debian's kdeedu-kvtml-data installs, against `xmllint --noout` reading
// the same files, each a process of its own, taking turns. The import
// parses the same XML and writes a study of each besides, each flushed to
// disk before it is given its name, so the target is at most three times
// xmllint's parse; the same import with --dry-run, which reads and plans
// but writes nothing, is the figure beside it. Files that xmllint refuses
// (one of Debian's is not the UTF-8 it says) are left out of both. Prints
// the figures and writes them as JSON.
//
//   larkspan_import_bench KVTML_FOLDER WORK_FOLDER RESULTS_JSON

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/measure.h"

namespace fs = std::filesystem;

int main(int argc, char* argv[]) {
    using namespace larkspan;
    if (argc != 4) {
        std::cerr << "usage: larkspan_import_bench KVTML_FOLDER WORK_FOLDER RESULTS_JSON\n";
        return 2;
    }
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(argv[1], error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".kvtml") {
            files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    std::erase_if(files, [](const std::string& file) {
        return !RunProcess({"xmllint", "--noout", file}, false).ok;
    });
    if (files.empty()) {
        std::cerr << "larkspan_import_bench: no KVTML files in " << argv[1]
                  << " (Debian: kdeedu-kvtml-data)\n";
        return 1;
    }
    const fs::path work = argv[2];
    const fs::path output = work / "imported";
    std::vector<std::string> import = {LARKSPAN_IMPORT, "--to", output.string()};
    import.insert(import.end(), files.begin(), files.end());
    std::vector<std::string> xmllint = {"xmllint", "--noout"};
    xmllint.insert(xmllint.end(), files.begin(), files.end());

    std::vector<std::string> dryRun = import;
    dryRun.insert(dryRun.begin() + 1, "--dry-run");

    constexpr int kRuns = 11;
    const Comparison planning = Alternate(
        kRuns,
        [&] {
            const ProcessRun run = RunProcess(dryRun, false);
            return run.ok ? run.seconds : NAN;
        },
        [&] {
            const ProcessRun run = RunProcess(xmllint, false);
            return run.ok ? run.seconds : NAN;
        });
    const Comparison comparison = Alternate(
        kRuns,
        [&] {
            // Each run writes into an empty folder, as a first import does.
            fs::remove_all(output, error);
            const ProcessRun run = RunProcess(import, false);
            return run.ok ? run.seconds : NAN;
        },
        [&] {
            const ProcessRun run = RunProcess(xmllint, false);
            return run.ok ? run.seconds : NAN;
        });
    fs::remove_all(output, error);
    const double ratio = comparison.Ratio();
    std::printf("%-22s %-58s %8s %8s\n", "Figure", "Measures", "Result", "Target");
    std::printf("%-22s %-58s %8.2f %8s\n", "import_kvtml_ratio",
                ("larkspan-import of " + std::to_string(files.size()) +
                 " KVTML files against xmllint --noout")
                    .c_str(),
                ratio, "<= 3");
    std::printf("%-22s %-58s %8.2f %8s\n", "import_kvtml_dry_ratio",
                "the same with --dry-run: read and planned, nothing written", planning.Ratio(), "");
    std::printf(
        "  medians: import %.1f ms, dry run %.1f ms, xmllint %.1f ms; halves spread "
        "%.2f and %.2f; %d runs each\n",
        comparison.SubjectMedian() * 1000, planning.SubjectMedian() * 1000,
        comparison.BaselineMedian() * 1000, comparison.HalvesSpread(), planning.HalvesSpread(),
        kRuns);
    const auto number = [](double value) {
        return std::isnan(value) ? std::string("null") : std::to_string(value);
    };
    std::ofstream json(argv[3]);
    json << "{\"import_kvtml_ratio\": " << number(ratio)
         << ", \"import_kvtml_dry_ratio\": " << number(planning.Ratio())
         << ", \"files\": " << files.size() << "}\n";
    return 0;
}
