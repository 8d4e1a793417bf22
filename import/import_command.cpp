// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/import_command.h"

#include "import/import_files.h"

namespace larkspan {

namespace {

// Shows the library folder from `setup`, not one given with --to. The exit statuses described at
// the end have to agree with what RunImport returns.
void PrintUsage(std::ostream& out, const ImportCommandSetup& setup) {
    out << "Usage: larkspan-import [OPTION]... FILE...\n"
           "Brings the cards of other programs into Larkspan's library: each FILE becomes\n"
           "a study, or one for each deck or lesson it holds, with its pictures.\n"
           "\n"
           "Reads CSV and TSV text (with Anki's \"Notes in Plain Text\" headers), KVTML\n"
           "(KWordQuiz, Parley), Anki packages (.apkg, .colpkg) and Mnemosyne's .cards,\n"
           "each told by its content.\n"
           "\n"
           "  --to FOLDER   writes the studies into FOLDER instead of the library\n"
           "  -n, --dry-run says what it would write, and writes nothing\n"
           "  -h, --help    shows this help and exits\n"
           "  --version     shows the version and exits\n"
           "\n"
           "Library: "
        << setup.libraryFolder.string()
        << "\n"
           "\n"
           "Exit status: 0 when every file was imported, 1 when some file was not,\n"
           "2 for a wrong command line.\n";
}

}  // namespace

// Reads the whole command line before it imports anything, so a wrong option after some file names
// leaves everything untouched. Help and version return as soon as they are met, without looking at
// later arguments. Messages about wrong usage go to `err`, the summary and help to `out`.
int RunImport(const std::vector<std::string>& arguments, const ImportCommandSetup& setup,
              std::ostream& out, std::ostream& err) {
    ImportOptions options;
    options.libraryFolder = setup.libraryFolder;
    options.drawable = setup.drawable;
    std::vector<std::filesystem::path> inputs;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as file names, as does everything after "--",
        // which lets a file whose name starts with a dash be given.
        if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
            inputs.emplace_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "-h" || argument == "--help") {
            PrintUsage(out, setup);
            return kImported;
        } else if (argument == "--version") {
            out << "larkspan-import " << setup.version << "\n" << setup.ownership << "\n";
            return kImported;
        } else if (argument == "-n" || argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument == "--to" || argument.starts_with("--to=")) {
            std::string folder;
            if (argument == "--to") {
                if (i + 1 == arguments.size()) {
                    err << "larkspan-import: --to needs a folder\n";
                    return kWrongImportUsage;
                }
                // Takes the next argument whatever it looks like, so "--to -n" names a folder "-n"
                // and doesn't start a dry run. When --to is repeated, the last one counts.
                folder = arguments[++i];
            } else {
                // Five is the length of "--to=", so "--to=cards" gives "cards", and "--to=" alone
                // gives the empty name refused below.
                folder = argument.substr(5);
            }
            if (folder.empty()) {
                err << "larkspan-import: --to needs a folder\n";
                return kWrongImportUsage;
            }
            options.libraryFolder = folder;
        } else {
            err << "larkspan-import: unknown option " << argument
                << "\nTry 'larkspan-import --help' for more.\n";
            return kWrongImportUsage;
        }
    }
    if (inputs.empty()) {
        err << "larkspan-import: no file to import\nTry 'larkspan-import --help' for more.\n";
        return kWrongImportUsage;
    }
    // The library is prepared only when it will be written to: not in a dry run and not when --to
    // names a different path. The callback may be unset, hence the last test.
    if (!options.dryRun && options.libraryFolder == setup.libraryFolder && setup.prepareLibrary) {
        setup.prepareLibrary();
    }
    const ImportSummary summary = ImportFiles(inputs, options);
    out << SummaryText(summary) << std::flush;
    // One failed file is enough for the failure status, even when others were imported.
    return summary.AnyFailed() ? kSomeNotImported : kImported;
}

}  // namespace larkspan
