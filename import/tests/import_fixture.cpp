// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/tests/import_fixture.h"

#include <algorithm>

#include "testing/child_process.h"

namespace larkspan {

namespace fs = std::filesystem;

// Carries test content through a real import and back. Input writes it under the inputs folder,
// Import runs ImportFiles into the library folder beside it, and the free functions read the
// result, list the files written or pass the studies to the checker. Import neither creates nor
// clears the library, so a test can put files there first.
fs::path ImportFixture::Input(std::string_view name, std::string_view content) const {
    const fs::path path = folder_ / "inputs" / name;
    // A name may include folders, as "a/words.csv" does, so the parent is made first.
    fs::create_directories(path.parent_path());
    WriteFile(path, content);
    return path;
}

ImportSummary ImportFixture::Import(const std::vector<fs::path>& inputs, bool dryRun) const {
    ImportOptions options;
    options.libraryFolder = Library();
    options.dryRun = dryRun;
    return ImportFiles(inputs, options);
}

FileImport ImportFixture::ImportOne(std::string_view name, std::string_view content) const {
    ImportSummary summary = Import({Input(name, content)});
    // at() throws if the import gave no entry, which fails the test instead of reading past the
    // end.
    return summary.files.at(0);
}

std::string StudyText(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text.append(line).append("\r\n");
    }
    return text;
}

std::string OnlyStudyText(const FileImport& file) {
    // Returns a description such as "(0 studies: ...)" so that the caller's comparison fails and
    // prints the import's error.
    if (file.studies.size() != 1) {
        std::string what = "(";
        what.append(std::to_string(file.studies.size())).append(" studies: ");
        return what.append(file.error).append(")");
    }
    return ReadFile(file.studies[0].file);
}

std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // With the error_code forms, a folder that does not exist gives an empty list, not an
    // exception.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory()) {
            files.push_back(fs::relative(it->path(), folder).string());
        }
    }
    // The order of directory iteration is unspecified; sorting lets tests compare whole lists.
    std::sort(files.begin(), files.end());
    return files;
}

std::string CheckerErrors(const std::vector<fs::path>& studies) {
#ifdef LARKSPAN_CHECK
    if (studies.empty()) {
        return {};
    }
    TempFolder home;
    std::vector<std::string> arguments = {"--quiet"};
    for (const fs::path& study : studies) {
        arguments.push_back(study.string());
    }
    const ProgramRun run = RunProgram(LARKSPAN_CHECK, arguments, home.path(), home.path());
    // The exit status alone decides; the output is only added to explain a failure.
    if (run.status == 0) {
        return {};
    }
    return "larkspan-check exited with " + std::to_string(run.status) + ":\n" + run.out + run.err;
#else
    (void)studies;
    return {};
#endif
}

}  // namespace larkspan
