// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/command_line.h"

#include <optional>
#include <system_error>

#include "checker/check_memory.h"
#include "checker/finding_printer.h"
#include "checker/fix_file.h"
#include "checker/picture_cache.h"
#include "checker/quoted_text.h"
#include "checker/study_fix.h"
#include "checker/study_reading.h"
#include "study/file_list.h"
#include "study/load_study.h"
#include "study/study_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kName = "larkspan-check";
constexpr std::string_view kStandardInput = "-";

void PrintHelp(std::ostream& out, const CheckerSetup& setup) {
    out << "Usage: " << kName << " [OPTION]... [FILE]...\n"
        << "Check Larkspan studies for what will not show as meant: pictures that cannot be\n"
           "shown, lines without a Q-, A- or P- marker, markers that the display removes,\n"
           "text too long or too wide to show in full, characters that no font of the\n"
           "window draws (glyph-missing), text in another code page or encoded twice, and\n"
           "files the Studies list leaves out; --list-codes lists every finding.\n"
           "A FILE that is a folder is checked whole, every study in it; - is standard input.\n"
           "With no FILE, check every study in the library that Larkspan uses:\n"
        << "  " << ShownName(setup.check.libraryFolder.native()) << "\n"
        << "\n"
           "  -q, --quiet            print errors only\n"
           "      --fix              rewrite each FILE with the fixes that are certain: a\n"
           "                         marker written another way or in lower case, a blank\n"
           "                         or an invisible character before a marker, lines that\n"
           "                         end in CR CR LF, a picture path whose file was found;\n"
           "                         then print what is left\n"
           "      --dry-run          with --fix, print the changes as a unified diff\n"
           "                         instead of writing them\n"
           "  -v, --verbose          tell also which character set and line ends were read\n"
           "      --werror           take warnings for errors: print them so, and exit 1\n"
           "      --ignore=CODE,...  leave out the findings of these codes\n"
           "      --list-codes       list the codes with what each finds, and exit\n"
           "      --format=FORMAT    text, the default, or json: one object, with the\n"
           "                         checker's version and the array of findings\n"
           "      --color[=WHEN]     colour the findings: always, never, or auto, the\n"
           "                         default: on a terminal, unless NO_COLOR is set\n"
           "      --help             show this help and exit\n"
           "      --version          show the version and exit\n"
           "\n"
           "Each finding is one line, FILE:LINE:COLUMN: error|warning|note: text [code],\n"
           "the column only where it says where to look; lines and columns count from 1,\n"
           "columns in characters.\n"
           "A picture named by a relative path is looked for in the library; for a FILE\n"
           "outside it, beside the FILE first, as Larkspan shows a FILE opened by name.\n"
           "\n"
           "Exit status: 0 when no error was found, 1 when one was (or a warning, with\n"
           "--werror), 2 for a wrong option or when the findings could not all be written:\n"
           "a full disk, or a reader that stopped reading, as '| head' does.\n";
}

void PrintVersion(std::ostream& out, const CheckerSetup& setup) {
    out << kName << " (Larkspan) " << setup.version << "\n"
        << setup.ownership << "\n"
        << "MIT licence: free to use, copy, change and share. There is NO WARRANTY.\n";
}

void PrintCodes(std::ostream& out) {
    for (const FindingKindInfo& info : FindingKinds()) {
        const std::string_view severity = SeverityName(info.severity);
        out << info.code << std::string(24 - std::min<std::size_t>(info.code.size(), 23), ' ')
            << severity << std::string(9 - severity.size(), ' ') << info.what << "\n";
    }
}

void PrintUsageError(std::ostream& err, std::string_view complaint) {
    err << kName << ": " << complaint << "\n"
        << "Try '" << kName << " --help' for more information.\n";
}

// What is checked: a study file, standard input, or a folder whose studies
// are listed as the library lists its own.
struct Target {
    enum class Kind { File, StandardInput, Library } kind;
    std::string shown;  // as named on the command line
    fs::path path;
};

struct Options {
    bool verbose = false;
    bool fix = false;
    bool dryRun = false;
    enum class Colour { Auto, Always, Never } colour = Colour::Auto;
    PrintStyle style;
    std::vector<Target> targets;
};

// Reads the command line into `options`; on a wrong one, says so and gives
// the status to end with. --help and --version end it too, with 0.
std::optional<int> ReadOptions(const std::vector<std::string>& arguments, const CheckerSetup& setup,
                               Options& options, std::ostream& out, std::ostream& err) {
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // "--name=value", or "--name value" for the options that take one.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto value = [&]() -> std::optional<std::string> {
            if (equals != std::string::npos) {
                return argument.substr(equals + 1);
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            PrintUsageError(err, "option '" + name + "' needs a value");
            return std::nullopt;
        };
        if (optionsEnd || argument == kStandardInput || !argument.starts_with('-')) {
            options.targets.push_back({argument == kStandardInput && !optionsEnd
                                           ? Target::Kind::StandardInput
                                           : Target::Kind::File,
                                       argument, argument});
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "--help") {
            PrintHelp(out, setup);
            return kCheckedWithoutErrors;
        } else if (argument == "--version") {
            PrintVersion(out, setup);
            return kCheckedWithoutErrors;
        } else if (argument == "--list-codes") {
            PrintCodes(out);
            return kCheckedWithoutErrors;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--fix") {
            options.fix = true;
        } else if (argument == "--dry-run") {
            options.dryRun = true;
        } else if (argument == "--quiet") {
            options.style.errorsOnly = true;
        } else if (argument == "--werror") {
            options.style.warningsAreErrors = true;
        } else if (name == "--format") {
            const std::optional<std::string> format = value();
            if (!format) {
                return kWrongUsage;
            }
            if (*format != "text" && *format != "json") {
                PrintUsageError(err, "unknown format '" + *format + "': text or json");
                return kWrongUsage;
            }
            options.style.json = *format == "json";
        } else if (argument == "--color" || argument == "--colour") {
            options.colour = Options::Colour::Always;
        } else if (name == "--color" || name == "--colour") {
            const std::string when = argument.substr(equals + 1);
            if (when != "auto" && when != "always" && when != "never") {
                PrintUsageError(err, "unknown colour choice '" + when + "': auto, always or never");
                return kWrongUsage;
            }
            options.colour = when == "auto"     ? Options::Colour::Auto
                             : when == "always" ? Options::Colour::Always
                                                : Options::Colour::Never;
        } else if (name == "--ignore") {
            const std::optional<std::string> codes = value();
            if (!codes) {
                return kWrongUsage;
            }
            for (std::size_t from = 0; from <= codes->size();) {
                const std::size_t comma = std::min(codes->find(',', from), codes->size());
                const std::string code = codes->substr(from, comma - from);
                const std::optional<FindingKind> kind = KindOfCode(code);
                if (!kind) {
                    PrintUsageError(
                        err, "unknown code '" + code + "' for --ignore; --list-codes lists them");
                    return kWrongUsage;
                }
                options.style.ignored.insert(*kind);
                from = comma + 1;
            }
        } else if (argument.size() > 1 && argument[1] != '-' &&
                   argument.find_first_not_of("qv", 1) == std::string::npos) {
            // Short options, also run together: -q, -v, -qv.
            options.verbose = options.verbose || argument.find('v') != std::string::npos;
            options.style.errorsOnly =
                options.style.errorsOnly || argument.find('q') != std::string::npos;
        } else {
            PrintUsageError(err, "unknown option '" + ShownName(argument) + "'");
            return kWrongUsage;
        }
    }
    if (options.dryRun && !options.fix) {
        PrintUsageError(err, "option '--dry-run' goes with '--fix'");
        return kWrongUsage;
    }
    if (options.dryRun && options.style.json) {
        PrintUsageError(err, "'--dry-run' prints a difference, not JSON");
        return kWrongUsage;
    }
    if (options.fix) {
        for (const Target& target : options.targets) {
            if (target.kind == Target::Kind::StandardInput) {
                PrintUsageError(err, "'--fix' rewrites files, and standard input is none");
                return kWrongUsage;
            }
        }
    }
    return std::nullopt;
}

// The studies the program lists in a folder, in its order.
std::vector<std::string> StudiesIn(const fs::path& folder) {
    FileListView File1;
    File1.path = folder;
    File1.pattern = kStudyPattern;
    RefreshFileList(File1);
    return File1.names;
}

// A study from standard input, read as far as a study may go.
std::optional<std::string> ReadAll(std::istream& in) {
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestStudyBytes) {
            return std::nullopt;
        }
    }
    return bytes;
}

class Run {
public:
    Run(const Options& options, const CheckerSetup& setup, std::istream& in, std::ostream& out,
        std::ostream& err)
        : options_(options),
          in_(in),
          out_(out),
          err_(err),
          cache_(setup.check.inspectPicture),
          printer_(out, options.style),
          settings_(setup.check) {
        if (settings_.inspectPicture) {
            settings_.inspectPicture = [this](const fs::path& file) {
                return cache_.Inspect(file);
            };
        }
        settings_.verbose = options.verbose;
        settings_.memory = &memory_;
    }

    int Check(const std::vector<Target>& targets) {
        for (const Target& target : targets) {
            if (!Check(target)) {
                return kWrongUsage;
            }
        }
        printer_.Finish();
        out_.flush();
        if (!out_) {
            return kWrongUsage;
        }
        return printer_.AnyError() ? kFoundErrors : kCheckedWithoutErrors;
    }

private:
    // False once the findings can no longer be written.
    bool Print(std::string_view shown, const std::vector<Finding>& findings) {
        for (const Finding& finding : findings) {
            printer_.Print(shown, finding);
            if (!out_) {
                return false;
            }
        }
        return true;
    }

    bool Check(const Target& target) {
        switch (target.kind) {
            case Target::Kind::File: {
                std::error_code error;
                if (fs::is_directory(target.path, error)) {
                    return CheckFolder(target, false);
                }
                return CheckFile(target.path, target.shown);
            }
            case Target::Kind::StandardInput: {
                std::optional<std::string> bytes = ReadAll(in_);
                if (!bytes) {
                    return Print(target.shown, {{1, 0, FindingKind::StudyUnreadable,
                                                 "the study is bigger than " +
                                                     std::to_string(kLargestStudyBytes >> 20) +
                                                     " MiB, so Larkspan would read none of it"}});
                }
                return Print(target.shown,
                             CheckStudyText(std::move(*bytes), std::nullopt, settings_));
            }
            case Target::Kind::Library:
                return CheckFolder(target, true);
        }
        return true;
    }

    // Checks a study file, and with --fix mends it first. False once the
    // findings can no longer be written.
    bool CheckFile(const fs::path& file, std::string_view shown) {
        if (!options_.fix) {
            return Print(shown, CheckStudyFile(file, settings_));
        }
        std::vector<Finding> unread;
        std::optional<std::string> bytes = ReadStudyFileBytes(file, unread);
        if (!bytes) {
            return Print(shown, unread);
        }
        // What --ignore leaves out is not fixed either.
        std::vector<Finding> findings = CheckStudyText(*bytes, file, settings_);
        std::erase_if(findings, [&](const Finding& f) { return options_.style.Ignores(f.kind); });
        const FixedStudy fixed = FixStudy(*bytes, findings);
        if (fixed.linesFixed.empty()) {
            return options_.dryRun || Print(shown, CheckStudyFile(file, settings_));
        }
        if (options_.dryRun) {
            // What would be left counts for the exit status, as if written.
            for (const Finding& finding : CheckStudyText(fixed.bytes, file, settings_)) {
                printer_.Count(finding);
            }
            out_ << UnifiedDifference(shown, fixed);
            return bool(out_);
        }
        const WrittenStudy written = WriteFixedStudy(file, fixed.bytes);
        if (!written.written) {
            err_ << kName << ": " << ShownName(shown) << ": not fixed: " << written.words << "\n";
            return Print(shown, CheckStudyFile(file, settings_));
        }
        long rewritten = 0;
        long removed = 0;
        for (const FixedStudy::Line& line : fixed.lines) {
            rewritten += line.kept && line.after != line.before;
            removed += !line.kept;
        }
        std::vector<std::string> done;
        if (rewritten > 0) {
            done.push_back(Plural(rewritten, "line", "lines") + " rewritten");
        }
        if (removed > 0) {
            done.push_back(Plural(removed, "blank line", "blank lines") +
                           " that doubled line ends made taken out");
        }
        err_ << kName << ": " << ShownName(shown) << ": " << Joined(done)
             << (written.words.empty() ? "" : "; " + written.words) << "\n";
        return Print(shown, CheckStudyFile(file, settings_));
    }

    bool CheckFolder(const Target& target, bool library) {
        // The program lists what it can and says nothing of the rest, so a
        // folder it cannot list looks like an empty one there.
        std::error_code error;
        fs::directory_iterator listing(target.path, error);
        if (error) {
            if (library && error == std::errc::no_such_file_or_directory) {
                err_ << kName << ": there is no library at " << ShownName(target.path.native())
                     << " yet; Larkspan makes it when it first starts\n";
                return true;
            }
            return Print(target.shown,
                         {{0, 0, FindingKind::FolderUnreadable,
                           std::string(library ? "the library" : "the folder") +
                               " cannot be listed (" + error.message() + ")" +
                               (library ? ": Larkspan's Studies list shows nothing" : "")}});
        }
        const std::vector<std::string> studies = StudiesIn(target.path);
        if (studies.empty() && !library) {
            return Print(target.shown,
                         {{0, 0, FindingKind::NoStudy,
                           "the folder holds no study: no name in it ends in \".qna\""}});
        }
        for (const std::string& name : studies) {
            const fs::path study = target.path / name;
            if (!CheckFile(study, study.native())) {
                return false;
            }
        }
        // Then what the list leaves out, which the user may have meant as a
        // study, in the list's order.
        std::vector<std::string> left;
        for (fs::directory_iterator entry(target.path, error), end; !error && entry != end;
             entry.increment(error)) {
            left.push_back(entry->path().filename().string());
        }
        SortStudyNames(left, "");
        for (const std::string& name : left) {
            const fs::path entry = target.path / name;
            if (const std::optional<Finding> unlisted = LeftOutOfTheList(entry)) {
                if (!Print(entry.native(), {*unlisted})) {
                    return false;
                }
            }
        }
        return true;
    }

    const Options& options_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    PictureCache cache_;
    CheckMemory memory_;
    FindingPrinter printer_;
    CheckSettings settings_;
};

}  // namespace

int RunCheck(const std::vector<std::string>& arguments, const CheckerSetup& setup, std::istream& in,
             std::ostream& out, std::ostream& err) {
    Options options;
    if (const std::optional<int> ended = ReadOptions(arguments, setup, options, out, err)) {
        out.flush();
        return out ? *ended : kWrongUsage;
    }
    options.style.version = setup.version;
    options.style.colour = options.colour == Options::Colour::Always ||
                           (options.colour == Options::Colour::Auto && setup.outputIsTerminal &&
                            !setup.noColour && !options.style.json);
    if (options.targets.empty()) {
        options.targets.push_back(
            {Target::Kind::Library, setup.check.libraryFolder.native(), setup.check.libraryFolder});
    }
    return Run(options, setup, in, out, err).Check(options.targets);
}

}  // namespace larkspan
