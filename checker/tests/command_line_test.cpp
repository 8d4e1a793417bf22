// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "checker/command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/picture_cache.h"
#include "checker/tests/check_fixture.h"
#include "testing/row_name.h"
#include "testing/temp_folder.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// A library of studies that each give one kind of finding, in an order the
// program lists apart from the bytes' order, and studies elsewhere.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(library / "file10.qna", "T\nQ-q\n\n");   // a warning
        WriteFile(library / "file2.qna", "T\nQ-q\nP-\n");  // an error
        WriteFile(library / ".hidden.qna", "");
        WriteFile(library / "notes.txt", "");
        WriteFile(studies / "clean.qna", "T\r\nQ-q\r\n");
        WriteFile(studies / "warned.qna", "T\nQ-q\nq-x\n");
        WriteFile(studies / "wrong.qna", "T\nQ-q\nP-/nowhere.jpg\n");
    }

    struct Run {
        int status;
        std::string out;
        std::string err;
    };

    Run Check(std::vector<std::string> arguments, std::string input = "") {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        const int status = RunCheck(arguments, setup, in, out, err);
        return {status, out.str(), err.str()};
    }

    CheckFixture fixture;
    const fs::path& library = fixture.library;
    const fs::path& studies = fixture.studies;
    CheckerSetup setup{{library, [](const fs::path&) { return PictureFacts{}; }},
                       "1.2.3",
                       "Copyright (C) the makers"};
};

TEST_F(CommandLineTest, WithoutFilesChecksTheLibraryInTheOrderItIsListed) {
    const Run run = Check({});
    EXPECT_EQ(run.out,
              fixture.Expand("{lib}/file2.qna:3: error: the picture line names no file: the step "
                             "cannot show it, and shows the notice that the picture is not "
                             "available [picture-no-path]\n"
                             "{lib}/file10.qna:3: warning: blank line: this step shows nothing "
                             "new [blank-line]\n"
                             "{lib}/.hidden.qna: warning: the name starts with \".\": the library "
                             "does not list hidden files [unlisted-name]\n"
                             "{lib}/notes.txt: warning: the name does not end in \".qna\": the "
                             "library does not list it [unlisted-name]\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
}

struct LibraryCase {
    const char* name;
    std::function<void(const fs::path& library)> makeIt;
    std::string out;  // "{lib}" stands for the library
    std::string err;
    int status;
};

class LibraryTest : public CommandLineTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryTest, WithoutFilesSaysWhatBecameOfTheLibrary) {
    const LibraryCase& c = GetParam();
    fs::remove_all(library);
    c.makeIt(library);
    const Run run = Check({});
    EXPECT_EQ(run.out, fixture.Expand(c.out));
    EXPECT_EQ(run.err, fixture.Expand(c.err));
    EXPECT_EQ(run.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryTest,
    ::testing::Values(
        LibraryCase{"an_empty_library_is_clean",
                    [](const fs::path& library) { fs::create_directory(library); }, "", "", 0},
        LibraryCase{"a_library_not_made_yet_is_said_so", [](const fs::path&) {}, "",
                    "larkspan-check: there is no library at {lib} yet; Larkspan makes it when it "
                    "first starts\n",
                    0},
        // What the window would show as an empty list is no clean bill.
        LibraryCase{"a_library_that_is_a_link_loop_is_an_error",
                    [](const fs::path& library) { fs::create_symlink(library, library); },
                    "{lib}: error: the library cannot be listed (Too many levels of symbolic "
                    "links): Larkspan's Studies list shows nothing [folder-unreadable]\n",
                    "", 1},
        // The Studies list leaves these out; the check names each, with why.
        LibraryCase{"files_the_studies_list_leaves_out_are_named",
                    [](const fs::path& library) {
                        fs::create_directories(library / "pictures" / "more.qna");
                        WriteFile(library / "anatomy.qna", "T\nQ-q\n");
                        WriteFile(library / "physics.qna.txt", "T\nQ-q\n");
                        WriteFile(library / ".hidden.qna", "T\nQ-q\n");
                        WriteFile(library / "anatomy.qna ", "T\nQ-q\n");
                        WriteFile(library / "chemistry.txt", "T\nQ-q\n");
                        WriteFile(library / "heart.jpg", "a picture");
                        fs::create_directory(library / "folder.qna");
                        fs::create_symlink("nowhere.qna", library / "gone.qna");
                    },
                    "{lib}/.hidden.qna: warning: the name starts with \".\": the library does not "
                    "list hidden files [unlisted-name]\n"
                    "{lib}/anatomy.qna : warning: the name ends in \" \" after \".qna\": the "
                    "library does not list it; rename it \"anatomy.qna\" [unlisted-name]\n"
                    "{lib}/chemistry.txt: warning: the name does not end in \".qna\": the library "
                    "does not list it [unlisted-name]\n"
                    "{lib}/folder.qna: warning: is a folder, not a study: the library lists only "
                    "files [unlisted-name]\n"
                    "{lib}/gone.qna: warning: is a link to nothing: the library does not list it "
                    "[unlisted-name]\n"
                    "{lib}/physics.qna.txt: warning: the name ends in \".txt\", not \".qna\" (a "
                    "file manager that hides extensions shows it as \"physics.qna\"): the library "
                    "does not list it; rename it \"physics.qna\" [unlisted-name]\n",
                    "", 0},
        LibraryCase{"a_library_that_is_a_file_is_an_error",
                    [](const fs::path& library) { WriteFile(library, "T\nQ-q\n"); },
                    "{lib}: error: the library cannot be listed (Not a directory): Larkspan's "
                    "Studies list shows nothing [folder-unreadable]\n",
                    "", 1}),
    RowName());

struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;  // "{studies}" stands for the folder
    std::string out;
    int status;
    std::string input = "";  // standard input
    bool terminal = false;   // the findings go to a terminal
    bool noColour = false;   // NO_COLOR is set
    std::function<void(const fs::path& studies)> layOut = [](const fs::path&) {};
};

class OptionTest : public CommandLineTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, PrintsEachFindingAsAskedAndExitsByTheWorst) {
    const OptionCase& c = GetParam();
    c.layOut(studies);
    setup.outputIsTerminal = c.terminal;
    setup.noColour = c.noColour;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(fixture.Expand(argument));
    }
    const Run run = Check(arguments, c.input);
    EXPECT_EQ(run.out, fixture.Expand(c.out));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, "");
}

const std::string kWarned =
    "{studies}/warned.qna:3:1: warning: \"q-\" is no marker, only \"Q-\" is: this step shows "
    "nothing new [lower-case-marker]\n";
const std::string kWrong =
    "{studies}/wrong.qna:3: error: no picture at \"/nowhere.jpg\": the step cannot show it, and "
    "shows the notice that the picture is not available [picture-missing]\n";

INSTANTIATE_TEST_SUITE_P(
    Table, OptionTest,
    ::testing::Values(
        OptionCase{"a_clean_study_prints_nothing", {"{studies}/clean.qna"}, "", 0},
        OptionCase{"warnings_alone_exit_0", {"{studies}/warned.qna"}, kWarned, 0},
        OptionCase{"an_error_exits_1", {"{studies}/wrong.qna"}, kWrong, 1},
        OptionCase{"an_error_in_any_file_exits_1",
                   {"{studies}/wrong.qna", "{studies}/clean.qna", "{studies}/warned.qna"},
                   kWrong + kWarned,
                   1},
        OptionCase{"a_missing_file_exits_1",
                   {"{studies}/gone.qna"},
                   "{studies}/gone.qna:1: error: no such file [study-unreadable]\n",
                   1},
        OptionCase{"verbose_notes_do_not_make_an_error",
                   {"-v", "{studies}/clean.qna"},
                   "{studies}/clean.qna:1: note: read as UTF-8; 2 lines; line ends: 2 CR LF "
                   "[reading]\n",
                   0},
        OptionCase{"verbose_spelt_in_full",
                   {"--verbose", "{studies}/clean.qna"},
                   "{studies}/clean.qna:1: note: read as UTF-8; 2 lines; line ends: 2 CR LF "
                   "[reading]\n",
                   0},
        OptionCase{"quiet_prints_errors_only",
                   {"-q", "{studies}/warned.qna", "{studies}/wrong.qna"},
                   kWrong,
                   1},
        OptionCase{"short_options_run_together",
                   {"-qv", "{studies}/warned.qna", "{studies}/clean.qna"},
                   "",
                   0},
        OptionCase{"werror_makes_warnings_errors",
                   {"--werror", "{studies}/warned.qna"},
                   "{studies}/warned.qna:3:1: error: \"q-\" is no marker, only \"Q-\" is: this "
                   "step shows nothing new [lower-case-marker]\n",
                   1},
        OptionCase{"werror_makes_warnings_errors_also_when_quiet",
                   {"--werror", "--quiet", "{studies}/warned.qna"},
                   "{studies}/warned.qna:3:1: error: \"q-\" is no marker, only \"Q-\" is: this "
                   "step shows nothing new [lower-case-marker]\n",
                   1},
        OptionCase{"werror_leaves_notes_notes",
                   {"--werror", "-v", "{studies}/clean.qna"},
                   "{studies}/clean.qna:1: note: read as UTF-8; 2 lines; line ends: 2 CR LF "
                   "[reading]\n",
                   0},
        OptionCase{"ignore_leaves_a_kind_out",
                   {"--ignore=lower-case-marker", "{studies}/warned.qna", "{studies}/wrong.qna"},
                   kWrong,
                   1},
        OptionCase{"an_ignored_error_does_not_fail",
                   {"--ignore", "picture-missing,lower-case-marker", "{studies}/wrong.qna",
                    "{studies}/warned.qna"},
                   "",
                   0},
        OptionCase{"json_for_tools",
                   {"--format=json", "{studies}/wrong.qna", "{studies}/warned.qna"},
                   "{\"version\": \"1.2.3\", \"findings\": [\n"
                   "{\"file\": \"{studies}/wrong.qna\", \"line\": 3, \"column\": null, "
                   "\"end_column\": null, \"severity\": \"error\", \"code\": \"picture-missing\", "
                   "\"message\": \"no picture at \\\"/nowhere.jpg\\\": the step cannot show it, "
                   "and shows the notice that the picture is not available\"},\n"
                   "{\"file\": \"{studies}/warned.qna\", \"line\": 3, \"column\": 1, "
                   "\"end_column\": 3, \"severity\": \"warning\", \"code\": "
                   "\"lower-case-marker\", \"message\": \"\\\"q-\\\" is no marker, only "
                   "\\\"Q-\\\" is: this step shows nothing new\", \"fix\": {\"line\": 3, "
                   "\"text\": \"Q-x\", \"automatic\": true}}\n"
                   "]}\n",
                   1},
        OptionCase{"json_of_a_clean_study",
                   {"--format", "json", "{studies}/clean.qna"},
                   "{\"version\": \"1.2.3\", \"findings\": []}\n",
                   0},
        OptionCase{
            "json_keeps_a_name_that_is_no_text_valid",
            {"--format=json", "{studies}/new\nline.qna"},
            "{\"version\": \"1.2.3\", \"findings\": [\n{\"file\": "
            "\"{studies}/new\\u000aline.qna\", \"line\": 1, \"column\": null, \"end_column\": "
            "null, \"severity\": \"note\", \"code\": \"no-question\", \"message\": \"the "
            "study has no question: no line starts with \\\"Q-\\\"\"}\n]}\n",
            0,
            "",
            false,
            false,
            [](const fs::path& studies) { WriteFile(studies / "new\nline.qna", "T\n"); }},
        OptionCase{
            "json_escapes_a_tab_and_a_c1_control_in_a_name",
            {"--format=json", "{studies}/a\xC2\x85\tb.qna"},
            "{\"version\": \"1.2.3\", \"findings\": [\n{\"file\": "
            "\"{studies}/a\\u0085\\u0009b.qna\", \"line\": 1, \"column\": null, \"end_column\": "
            "null, \"severity\": \"note\", \"code\": \"no-question\", \"message\": \"the "
            "study has no question: no line starts with \\\"Q-\\\"\"}\n]}\n",
            0,
            "",
            false,
            false,
            [](const fs::path& studies) { WriteFile(studies / "a\xC2\x85\tb.qna", "T\n"); }},
        OptionCase{"colour_on_a_terminal",
                   {"{studies}/warned.qna", "{studies}/wrong.qna"},
                   "\x1B[1m{studies}/warned.qna:3:1:\x1B[m \x1B[1;35mwarning:\x1B[m \"q-\" is no "
                   "marker, only \"Q-\" is: this step shows nothing new "
                   "[\x1B[1;35mlower-case-marker\x1B[m]\n"
                   "\x1B[1m{studies}/wrong.qna:3:\x1B[m \x1B[1;31merror:\x1B[m no picture at "
                   "\"/nowhere.jpg\": the step cannot show it, and shows the notice that the "
                   "picture is not available [\x1B[1;31mpicture-missing\x1B[m]\n",
                   1,
                   "",
                   true},
        OptionCase{"no_colour_on_a_terminal_when_no_color_is_set",
                   {"{studies}/warned.qna"},
                   kWarned,
                   0,
                   "",
                   true,
                   true},
        OptionCase{"colour_asked_for_into_a_file",
                   {"--color=always", "{studies}/warned.qna"},
                   "\x1B[1m{studies}/warned.qna:3:1:\x1B[m \x1B[1;35mwarning:\x1B[m \"q-\" is no "
                   "marker, only \"Q-\" is: this step shows nothing new "
                   "[\x1B[1;35mlower-case-marker\x1B[m]\n",
                   0},
        OptionCase{"no_colour_asked_for_on_a_terminal",
                   {"--color=never", "{studies}/warned.qna"},
                   kWarned,
                   0,
                   "",
                   true},
        OptionCase{"no_colour_in_json_on_a_terminal",
                   {"--format=json", "{studies}/clean.qna"},
                   "{\"version\": \"1.2.3\", \"findings\": []}\n",
                   0,
                   "",
                   true},
        OptionCase{"a_hyphen_reads_standard_input",
                   {"-"},
                   "-:1: note: the study has no question: no line starts with \"Q-\" "
                   "[no-question]\n"
                   "-:2:1: warning: \"q-\" is no marker, only \"Q-\" is: this step shows nothing "
                   "new [lower-case-marker]\n",
                   0,
                   "T\nq-x\n"},
        OptionCase{"a_folder_is_checked_whole_in_the_order_it_is_listed",
                   {"{studies}"},
                   kWarned + kWrong,
                   1},
        OptionCase{"a_folder_without_a_study",
                   {"{studies}/empty"},
                   "{studies}/empty: warning: the folder holds no study: no name in it ends in "
                   "\".qna\" [no-study]\n",
                   0,
                   "",
                   false,
                   false,
                   [](const fs::path& studies) { fs::create_directory(studies / "empty"); }},
        // Names are shown so that a finding stays one line of UTF-8 and
        // leaves the terminal as it was.
        OptionCase{"a_name_with_a_newline_is_quoted",
                   {"{studies}/new\nline.qna"},
                   "\"{studies}/new\xEF\xBF\xBDline.qna\":1: note: the study has no question: "
                   "no line starts with \"Q-\" [no-question]\n",
                   0,
                   "",
                   false,
                   false,
                   [](const fs::path& studies) { WriteFile(studies / "new\nline.qna", "T\n"); }},
        OptionCase{
            "a_name_with_an_escape_sequence_is_quoted",
            {"{studies}/\x1B]0;title\x07.qna"},
            "\"{studies}/\xEF\xBF\xBD]0;title\xEF\xBF\xBD.qna\":1: note: the study has no "
            "question: no line starts with \"Q-\" [no-question]\n",
            0,
            "",
            false,
            false,
            [](const fs::path& studies) { WriteFile(studies / "\x1B]0;title\x07.qna", "T\n"); }},
        OptionCase{"a_name_that_is_not_utf8_is_quoted",
                   {"{studies}/caf\xE9.qna"},
                   "\"{studies}/caf\xEF\xBF\xBD.qna\":1: note: the study has no question: no "
                   "line starts with \"Q-\" [no-question]\n",
                   0,
                   "",
                   false,
                   false,
                   [](const fs::path& studies) { WriteFile(studies / "caf\xE9.qna", "T\n"); }}),
    RowName());

TEST_F(CommandLineTest, HelpSaysWhatItDoesAndWhichLibraryItChecks) {
    const Run run = Check({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("Usage: larkspan-check [OPTION]... [FILE]...\n")) << run.out;
    EXPECT_NE(run.out.find("\n  " + library.string() + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FILE:LINE:COLUMN: error|warning|note: text [code]"), std::string::npos);
    for (const char* option :
         {"-q, --quiet", "-v, --verbose", "--werror", "--ignore=CODE", "--list-codes",
          "--format=FORMAT", "--color[=WHEN]", "NO_COLOR", "standard input", "folder"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(run.out.find("Exit status: 0 when no error was found, 1 when one was (or a "
                           "warning, with\n--werror), 2 for a wrong option or when the findings "
                           "could not all be written:\na full disk, or a reader that stopped "
                           "reading, as '| head' does.\n"),
              std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST_F(CommandLineTest, ListCodesGivesEveryCodeWithItsSeverity) {
    const Run run = Check({"--list-codes"});
    EXPECT_EQ(run.status, 0);
    for (const FindingKindInfo& info : FindingKinds()) {
        std::string line(1, '\n');
        line.append(info.code).append(" ");
        EXPECT_NE(("\n" + run.out).find(line), std::string::npos) << info.code;
    }
    EXPECT_TRUE(run.out.starts_with("study-unreadable        error    a file that is no study"))
        << run.out;
    EXPECT_NE(run.out.find("\nblank-line              warning  a blank line"), std::string::npos);
}

// A code that --ignore takes is one a user can look up.
TEST(FindingCodeTest, TheManualAndTheReadmeNameEveryCode) {
    const std::string manual = ReadFile(SOURCE_DIR "/data/larkspan-check.1.in");
    const std::string readme = ReadFile(SOURCE_DIR "/README.md");
    for (const FindingKindInfo& info : FindingKinds()) {
        std::string inManual;  // hyphens written as groff's minus, to be typed as they show
        for (const char c : info.code) {
            inManual += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_NE(manual.find(inManual), std::string::npos) << info.code;
        std::string inReadme = "`";
        inReadme.append(info.code).append("`");
        EXPECT_NE(readme.find(inReadme), std::string::npos) << info.code;
    }
}

TEST_F(CommandLineTest, VersionNamesTheProgramItsVersionAndItsMakers) {
    const Run run = Check({"--version", "whatever.qna"});
    EXPECT_EQ(run.out,
              "larkspan-check (Larkspan) 1.2.3\nCopyright (C) the makers\n"
              "MIT licence: free to use, copy, change and share. There is NO WARRANTY.\n");
    EXPECT_EQ(run.status, 0);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string complaint;
};

class UsageTest : public CommandLineTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, AWrongCommandLineExitsTwo) {
    const UsageCase& c = GetParam();
    std::vector<std::string> arguments{(studies / "wrong.qna").string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Run run = Check(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "larkspan-check: " + c.complaint +
                           "\nTry 'larkspan-check --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsageTest,
    ::testing::Values(
        UsageCase{"an_unknown_option", {"--fixes"}, "unknown option '--fixes'"},
        UsageCase{"a_dry_run_without_fix", {"--dry-run"}, "option '--dry-run' goes with '--fix'"},
        UsageCase{"a_dry_run_in_json",
                  {"--fix", "--dry-run", "--format=json"},
                  "'--dry-run' prints a difference, not JSON"},
        UsageCase{"fixing_standard_input",
                  {"--fix", "-"},
                  "'--fix' rewrites files, and standard input is none"},
        UsageCase{"an_unknown_short_option", {"-x"}, "unknown option '-x'"},
        UsageCase{"an_unknown_format", {"--format=xml"}, "unknown format 'xml': text or json"},
        UsageCase{"an_unknown_colour_choice",
                  {"--color=sometimes"},
                  "unknown colour choice 'sometimes': auto, always or never"},
        UsageCase{"an_unknown_code",
                  {"--ignore=blank-line,blank"},
                  "unknown code 'blank' for --ignore; --list-codes lists them"},
        UsageCase{"an_option_without_its_value", {"--ignore"}, "option '--ignore' needs a value"},
        UsageCase{"an_option_named_with_control_characters",
                  {"--\x1B[2J"},
                  "unknown option '\"--\xEF\xBF\xBD[2J\"'"}),
    RowName());

// A file may be named like an option; "--" says that what follows are files.
TEST_F(CommandLineTest, AfterTwoHyphensEverythingIsAFile) {
    WriteFile(studies / "-v", "T\nq-x\n");
    WriteFile(studies / "-", "T\nQ-q\n\n");
    const InFolder inStudies(studies);
    const Run run = Check({"--", "-v", "-"}, "T\nQ-q\n");
    EXPECT_EQ(run.out,
              "-v:1: warning: the name does not end in \".qna\": the library does not list it "
              "[unlisted-name]\n"
              "-v:1: note: the study has no question: no line starts with \"Q-\" "
              "[no-question]\n"
              "-v:2:1: warning: \"q-\" is no marker, only \"Q-\" is: this step shows nothing new "
              "[lower-case-marker]\n"
              "-:1: warning: the name does not end in \".qna\": the library does not list it "
              "[unlisted-name]\n"
              "-:3: warning: blank line: this step shows nothing new [blank-line]\n");
    EXPECT_EQ(run.status, 0);
}

// A picture that a thousand lines name, in one study or in many, costs one
// decode.
TEST_F(CommandLineTest, EachPictureIsDecodedOncePerRun) {
    WriteFile(library / "pictures" / "scan.jpg", "a picture");
    fs::create_hard_link(library / "pictures" / "scan.jpg", library / "pictures" / "same.jpg");
    std::string many = "T\nQ-q\n";
    for (int i = 0; i < 20; ++i) {
        many += "P-pictures/scan.jpg\n";
    }
    WriteFile(studies / "many.qna", many);
    WriteFile(studies / "more.qna", "T\nQ-q\nP-pictures/same.jpg\nP-" +
                                        (library / "pictures" / "scan.jpg").string() + "\n");
    std::vector<fs::path> decoded;
    setup.check.inspectPicture = [&](const fs::path& file) {
        decoded.push_back(file);
        return PictureFacts{PictureVerdict::Shown, 600, 420};
    };
    const Run run = Check({(studies / "many.qna").string(), (studies / "more.qna").string()});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(decoded, std::vector<fs::path>{library / "pictures" / "scan.jpg"});
}

// Named, or in a folder named, a study outside the library is checked as it
// shows opened by its name, with the picture beside it; read from standard
// input it lies nowhere, and the picture is looked for in the library only,
// wherever the check runs.
TEST_F(CommandLineTest, AStudyOutsideTheLibraryIsCheckedAsItOpensByItsName) {
    const fs::path anatomy = studies / "anatomy";
    fs::create_directories(anatomy / "pictures");
    WriteFile(anatomy / "pictures" / "femur.jpg", "a picture");
    const std::string study = "T\nQ-q\nP-pictures/femur.jpg\n";
    WriteFile(anatomy / "anatomy.qna", study);
    setup.check.inspectPicture = [](const fs::path& file) {
        return fs::exists(file) ? PictureFacts{PictureVerdict::Shown, 600, 420} : PictureFacts{};
    };
    const InFolder inAnatomy(anatomy);
    const Run run = Check({anatomy.string(), "anatomy.qna", "-"}, study);
    const std::string note =
        ":3: note: the picture is taken from beside the study, at "
        "\"{studies}/anatomy/pictures/femur.jpg\", when the study is opened by its name; chosen "
        "from the library, the study looks for it at \"{lib}/pictures/femur.jpg\", where there "
        "is none: copy it into the library with the study [picture-beside-study]\n";
    EXPECT_EQ(run.out,
              fixture.Expand("{studies}/anatomy/anatomy.qna" + note + "anatomy.qna" + note +
                             "-:3: error: no picture at \"{lib}/pictures/femur.jpg\": the step "
                             "cannot show it, and shows the notice that the picture is not "
                             "available [picture-missing]\n"));
    EXPECT_EQ(run.status, 1);
}

TEST(PictureCacheTest, AChangedFileIsDecodedAgain) {
    const TempFolder folder;
    const fs::path file = folder / "p.jpg";
    WriteFile(file, "one");
    int decodes = 0;
    PictureCache cache([&](const fs::path&) {
        ++decodes;
        return PictureFacts{PictureVerdict::Shown, decodes, 1};
    });
    EXPECT_EQ(cache.Inspect(file).width, 1);
    EXPECT_EQ(cache.Inspect(file).width, 1);
    WriteFile(file, "three");  // another size
    EXPECT_EQ(cache.Inspect(file).width, 2);
    const fs::file_time_type changed = fs::last_write_time(file);
    WriteFile(file, "other");  // the same size, but written again
    fs::last_write_time(file, changed + std::chrono::seconds(1));
    EXPECT_EQ(cache.Inspect(file).width, 3);
    EXPECT_EQ(cache.Inspect(folder / "missing.jpg").verdict, PictureVerdict::Shown);
    EXPECT_EQ(decodes, 4);
}

// A stream that takes `room` characters and then fails, as a full disk or
// a closed pipe does.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override {
        if (room_ == 0) {
            return traits_type::eof();
        }
        --room_;
        return c;
    }

private:
    std::size_t room_;
};

TEST_F(CommandLineTest, FindingsThatCannotBeWrittenEndTheCheckWithTwo) {
    int asked = 0;
    setup.check.inspectPicture = [&](const fs::path&) {
        ++asked;
        return PictureFacts{};
    };
    FullBuffer full(10);
    std::ostream out(&full);
    std::istringstream in;
    std::ostringstream err;
    const int status = RunCheck({(studies / "wrong.qna").string(), (studies / "wrong.qna").string(),
                                 (studies / "wrong.qna").string()},
                                setup, in, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(asked, 1);  // no study is checked for nothing after the first
}

}  // namespace

}  // namespace larkspan
