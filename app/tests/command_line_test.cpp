// SPDX-FileCopyrightText: the Larkspan developers
//
// SPDX-License-Identifier: MIT

#include "app/command_line.h"

#include <sstream>

#include <gtest/gtest.h>

#include "testing/row_name.h"

namespace larkspan {

namespace {

using Action = CommandLine::Action;
using Words = std::vector<std::string>;

struct CommandLineCase {
    const char* name;
    Words arguments;
    Action action;
    Words studies;
    Words toolkitOptions;
    std::string complaint;
};

class ReadCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ReadCommandLineTest, ReadsWhatIsAsked) {
    const CommandLineCase& c = GetParam();
    const CommandLine read = ReadCommandLine(c.arguments);
    EXPECT_EQ(read.action, c.action);
    EXPECT_EQ(read.complaint, c.complaint);
    if (c.action == Action::Start) {
        EXPECT_EQ(read.studies, c.studies);
        EXPECT_EQ(read.toolkitOptions, c.toolkitOptions);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadCommandLineTest,
    ::testing::Values(
        CommandLineCase{"nothing_starts_with_the_study_chosen_last", {}, Action::Start, {}, {}, ""},
        CommandLineCase{"a_study", {"anatomy.qna"}, Action::Start, {"anatomy.qna"}, {}, ""},
        CommandLineCase{"several_studies_in_their_order",
                        {"b.qna", "a.qna"},
                        Action::Start,
                        {"b.qna", "a.qna"},
                        {},
                        ""},
        CommandLineCase{"help", {"--help"}, Action::ShowHelp, {}, {}, ""},
        CommandLineCase{"help_short", {"-h"}, Action::ShowHelp, {}, {}, ""},
        CommandLineCase{"version", {"--version"}, Action::ShowVersion, {}, {}, ""},
        CommandLineCase{"the_first_of_help_and_version_wins",
                        {"a.qna", "--version", "--help"},
                        Action::ShowVersion,
                        {},
                        {},
                        ""},
        CommandLineCase{"unknown_long_option",
                        {"--verbose"},
                        Action::WrongUsage,
                        {},
                        {},
                        "unknown option '--verbose'"},
        CommandLineCase{"unknown_short_option",
                        {"a.qna", "-x"},
                        Action::WrongUsage,
                        {},
                        {},
                        "unknown option '-x'"},
        CommandLineCase{"a_value_on_a_flag_of_qt_is_unknown",
                        {"-reverse=yes"},
                        Action::WrongUsage,
                        {},
                        {},
                        "unknown option '-reverse=yes'"},
        CommandLineCase{"a_study_named_like_an_option_after_the_end_of_options",
                        {"--", "--help", "-style"},
                        Action::Start,
                        {"--help", "-style"},
                        {},
                        ""},
        CommandLineCase{"a_lone_dash_is_a_name", {"-"}, Action::Start, {"-"}, {}, ""},
        CommandLineCase{"qt_options_with_their_values_go_to_qt",
                        {"-style", "fusion", "a.qna", "--platform", "offscreen", "-reverse"},
                        Action::Start,
                        {"a.qna"},
                        {"-style", "fusion", "--platform", "offscreen", "-reverse"},
                        ""},
        CommandLineCase{"a_qt_option_with_its_value_after_an_equals_sign",
                        {"-stylesheet=dark.qss", "a.qna"},
                        Action::Start,
                        {"a.qna"},
                        {"-stylesheet=dark.qss"},
                        ""},
        CommandLineCase{"a_value_that_looks_like_a_study_stays_qt_s",
                        {"-qwindowtitle", "x.qna"},
                        Action::Start,
                        {},
                        {"-qwindowtitle", "x.qna"},
                        ""},
        CommandLineCase{"a_qt_option_without_its_value",
                        {"a.qna", "-style"},
                        Action::WrongUsage,
                        {},
                        {},
                        "option '-style' needs a value"}),
    RowName());

TEST(UsageErrorTest, NamesTheProgramAndPointsToHelp) {
    std::ostringstream err;
    PrintUsageError(err, "unknown option '--verbose'");
    EXPECT_EQ(err.str(),
              "larkspan: unknown option '--verbose'\n"
              "Try 'larkspan --help' for more information.\n");
}

}  // namespace

}  // namespace larkspan
