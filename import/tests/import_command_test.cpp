// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "import/import_command.h"

#include <sstream>

#include <gtest/gtest.h>

#include "import/tests/import_fixture.h"
#include "testing/row_name.h"

namespace larkspan {
namespace {

// Runs the import command in-process with string streams in place of the terminal, then checks its
// status, its output and which folder received the study. Each row is a command line with
// placeholders that the test replaces by real paths in its temporary folder. The two flags at the
// end of a row say where words.qna must exist, and must not exist if left false.
struct CommandRow {
    const char* name;
    std::vector<std::string> arguments;  // "IN" is the input file, "TO" the other folder
    int status;
    std::string outStarts;
    std::string err;
    bool inLibrary = false;
    bool inOther = false;
};

// A missing file does not stop the others: words.csv is still imported, the status tells of the
// failure, and the error stream stays empty. In this table only wrong usage writes to that stream.
const CommandRow kCommandRows[] = {
    {"a_file_is_imported_into_the_library", {"IN"}, kImported, "IN: CSV/TSV, 1 entry\n", "", true},
    {"to_writes_into_the_folder_given",
     {"--to", "TO", "IN"},
     kImported,
     "IN: CSV/TSV",
     "",
     false,
     true},
    {"dry_run_writes_nothing", {"--dry-run", "IN"}, kImported, "IN: CSV/TSV", ""},
    {"a_missing_file_is_not_imported",
     {"IN", "missing.csv"},
     kSomeNotImported,
     "IN: CSV/TSV",
     "",
     true},
    {"no_file_is_wrong_usage",
     {},
     kWrongImportUsage,
     "",
     "larkspan-import: no file to import\nTry 'larkspan-import --help' for more.\n"},
    {"an_unknown_option_is_wrong_usage",
     {"--frobnicate", "IN"},
     kWrongImportUsage,
     "",
     "larkspan-import: unknown option --frobnicate\nTry 'larkspan-import --help' for more.\n"},
    {"to_without_a_folder_is_wrong_usage",
     {"IN", "--to"},
     kWrongImportUsage,
     "",
     "larkspan-import: --to needs a folder\n"},
    {"help_names_the_library",
     {"--help"},
     kImported,
     "Usage: larkspan-import [OPTION]... FILE...\n",
     ""},
};

class ImportCommandTest : public ::testing::TestWithParam<CommandRow>, public ImportFixture {};

TEST_P(ImportCommandTest, does_what_the_command_line_says) {
    const CommandRow& row = GetParam();
    const std::string input = Input("words.csv", "cat,chat\n").string();
    const std::string other = (Folder() / "other").string();
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments) {
        // Only an argument that is exactly "IN" or "TO" is replaced; options and missing.csv pass
        // through unchanged.
        arguments.push_back(argument == "IN" ? input : argument == "TO" ? other : argument);
    }
    bool prepared = false;
    const ImportCommandSetup setup{Library(), "1.0", "(C)", [&] { prepared = true; }};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunImport(arguments, setup, out, err), row.status);
    std::string expected = row.outStarts;
    // Replaces the first "IN" only. The usage line of --help has none and is compared as it
    // stands.
    if (const std::size_t at = expected.find("IN"); at != std::string::npos) {
        expected.replace(at, 2, input);
    }
    // Only the start is compared, so an empty `outStarts` accepts any output, whereas the error
    // text below must match in full.
    EXPECT_TRUE(out.str().starts_with(expected)) << out.str();
    EXPECT_EQ(err.str(), row.err);
    EXPECT_EQ(std::filesystem::exists(Library() / "words.qna"), row.inLibrary);
    EXPECT_EQ(std::filesystem::exists(Folder() / "other" / "words.qna"), row.inOther);
    // The callback has to run exactly when the default library is written to: not for --to, a dry
    // run, --help or wrong usage.
    EXPECT_EQ(prepared, row.inLibrary);
}

INSTANTIATE_TEST_SUITE_P(Table, ImportCommandTest, ::testing::ValuesIn(kCommandRows), RowName());

}  // namespace
}  // namespace larkspan
