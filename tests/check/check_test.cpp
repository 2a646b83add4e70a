// SPDX-License-Identifier: MIT
// grid_check as a teacher runs it: each learner's folder, every scenario's
// verdict, the faults it names on their lines, and how it reports a build
// that fails and a run that never ends.
#include "child_process.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string learner(const std::string& name)
{
    return std::string(GRID_LEARNERS_SOURCE) + "/" + name;
}

std::string folder(const std::string& name)
{
    return std::string(GRID_CHECK_FOLDERS) + "/" + name;
}

ChildResult check(const std::vector<std::string>& words)
{
    std::vector<std::string> argv = {GRID_CHECK_PATH};
    argv.insert(argv.end(), words.begin(), words.end());
    return run_program(argv, Stdout::pipe, "/dev/null", {{"CXX", std::string(GRID_CHECK_CXX)}});
}

// The scenarios' verdicts in the JSON report, one letter each in order:
// P passes, F faults, D departs, R departs because the reader takes its
// lines for no run of the containers, C crashed, X does not compile.
std::string verdicts(const std::string& report)
{
    static const std::regex verdict(R"re("verdict":"([a-z_]+)"[\s\S]*?"inconsistent":(.))re");
    std::string letters;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), verdict); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        const bool rejected = (*it)[2] == "\"";
        letters += name == "passes"    ? 'P'
                   : name == "faults"  ? 'F'
                   : name == "departs" ? (rejected ? 'R' : 'D')
                   : name == "crashed" ? 'C'
                                       : 'X';
    }
    return letters;
}

// The JSON report's scenario object of this name.
std::string scenario(const std::string& report, const std::string& name)
{
    const std::size_t start = report.find(R"({"name":")" + name + "\"");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = report.find("{\"name\":", start + 1);
    return report.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "kind@line" of each fault the scenario names, in order.
std::vector<std::string> faults(const std::string& object)
{
    std::vector<std::string> found;
    const std::size_t start = object.find("\"faults\":[");
    const std::size_t end = object.find("],\"possible\"", start);
    if (start == std::string::npos || end == std::string::npos) {
        return found;
    }
    const std::string list = object.substr(start, end - start);
    static const std::regex fault(R"re(\{"line":([0-9]+),"kind":"([a-z_]+)")re");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), fault); it != std::sregex_iterator(); ++it) {
        found.push_back(std::string((*it)[2]) + "@" + std::string((*it)[1]));
    }
    return found;
}

// The order of the scenarios, as the report gives them: the lessons' sizes,
// the scenario drivers' own steps, then each failing request of a 2 x 2 run.
const char* const scenario_order = "demonstration two-by-two one-row one-element empty-rows negative-length "
                                   "self-assignment row-minus-one row-at-length element-minus-one "
                                   "element-at-length fail-request-1 ...";

struct LearnerCase {
    const char* name;
    const char* verdicts; // one letter a scenario, in scenario_order
    // The faults of the 2 x 2 run, "kind@line" each, with the library's lines among the program's.
    std::vector<std::string> two_by_two;
    // Those of the self-assignment, where they are not the 2 x 2 run's.
    std::vector<std::string> self_assignment{};
};

void PrintTo(const LearnerCase& c, std::ostream* out)
{
    *out << c.name;
}

class LearnerVerdicts : public ::testing::TestWithParam<LearnerCase> {};

TEST_P(LearnerVerdicts, EachScenarioIsJudgedAsTheRunWent)
{
    const LearnerCase& c = GetParam();
    const ChildResult run = check({"--json", learner(c.name)});
    ASSERT_TRUE(run.exited) << run.err;
    const bool all_pass = std::string(c.verdicts).find_first_not_of('P') == std::string::npos;
    EXPECT_EQ(run.status, all_pass ? 0 : 1) << run.err;
    EXPECT_EQ(verdicts(run.out), c.verdicts) << "in the order " << scenario_order << "\n" << run.out;
    EXPECT_EQ(faults(scenario(run.out, "two-by-two")), c.two_by_two) << scenario(run.out, "two-by-two");
    if (!c.self_assignment.empty()) {
        EXPECT_EQ(faults(scenario(run.out, "self-assignment")), c.self_assignment)
            << scenario(run.out, "self-assignment");
    }
}

// Each learner's mistake, told where it shows: a fault the library's lines
// prove, a departure from the exercise's transcript, a crash of the run.
INSTANTIATE_TEST_SUITE_P(
    Learners, LearnerVerdicts,
    ::testing::Values(
        // Right: every scenario passes.
        LearnerCase{"index_error", "PPPPPPPPPPPPPPPPPP", {}},
        // Right, with empty rows that hold a null pointer: its 2 x 2 run makes 5 requests.
        LearnerCase{"null_rows", "PPPPPPPPPPPPPPPP", {}},
        // The same, whose copies of no Elements hold a null pointer too: only the
        // 4 x 0 grid's lines show it, and depart there.
        LearnerCase{"null_copies", "PPPPDPPPPPPPPPPP", {}},
        // Right, but the grid's operator[] checks no index: it gives back row -1 and row 2.
        LearnerCase{"uncaught_failure", "PPPPPPPFFPPPPPPPPP", {}},
        // Right, with %p: every run whose first line has an address departs from the form.
        LearnerCase{"percent_p", "RRRRRRRRRRRPPPRRRR", {}},
        // Right in what it owns, but its temporary dies after the row's line, not
        // before, and its grid checks no index.
        LearnerCase{"grid_clears_rows", "DDDDDPDFFDDPPPPPPP", {}},
        // operator= never gives back the empty blocks: Z0 and Z1 are still held at the end.
        LearnerCase{"assign_leak", "FFFFFPFFFFFPPPPPPP", {"leak@38", "leak@39"}},
        LearnerCase{"destructor_leak", "FFFFFPFFFFFPPPPPPP", {"leak@36", "leak@37", "leak@38", "leak@39"}},
        // The grid gives each row's block back, then its rows give theirs back again;
        // its operator[] checks no index.
        LearnerCase{"double_delete", "FFDDDPFFFDDPPPPPPP", {"double_give_back@37", "double_give_back@39"}},
        LearnerCase{"row_scalar_delete",
                    "FFFFFPFFFFFPPPPPFF",
                    {"delete_for_array@16", "delete_for_array@28", "delete_for_array@36", "delete_for_array@38"}},
        // deep_copy names Element 2 of each row of 2.
        LearnerCase{"off_by_one_copy", "FFFFFPFFFFFPPPPPFF", {"write_past_block@14", "write_past_block@27"}},
        // The grid's destructor runs one row past its block of rows and gives back
        // what lies there, which the library refuses; its temporary dies after the
        // row's line, and its operator[] checks no index.
        LearnerCase{"off_by_one_destructor", "FFDDDPFFFDDPPPPPPP", {"not_requested@37"}},
        // The constructor's loop names one Element past each block, even of a row
        // of no Elements: each write is only possible, and the lines depart.
        LearnerCase{"off_by_one_constructor", "DDDDDPDDDDDPPPPPPP", {}},
        // operator= takes its row by value, with the compiler's copy constructor: the
        // parameter shares the temporary's block and gives it back first. Assigned to
        // itself, the row gives its block back, copies from it, and the parameter
        // gives it back again.
        LearnerCase{"by_value_assign",
                    "FFFFFPFFFFFPPPPPFF",
                    {"shallow_copy@14", "double_give_back@16", "shallow_copy@28", "double_give_back@30"},
                    {"shallow_copy@14", "double_give_back@16", "shallow_copy@28", "double_give_back@30",
                     "shallow_copy@43", "double_give_back@43"}},
        // Copy and swap: right, but the parameter's copy comes before each
        // operator=, once the grid is filled too.
        LearnerCase{"copy_and_swap", "DDDDDPDDDDDPPPPPPP", {}},
        // No line shows a parameter's copy: the requests do, or the lack of one,
        // which proves the row takes the temporary's pointer; but not for rows
        // of no Elements, where a copy that keeps a null pointer asks for
        // nothing either. Assigned to itself once the grid is filled, the row
        // takes a pointer no line names, which is not read; a silent copy of
        // its own is, by its request.
        LearnerCase{"swap_without_copy_constructor",
                    "FFFFRPRFFFFPPPPF",
                    {"shallow_copy@8", "shallow_copy@17", "use_after_give_back@23", "use_after_give_back@24",
                     "use_after_give_back@25", "use_after_give_back@26", "double_give_back@29", "double_give_back@31"}},
        LearnerCase{"swap_silent_copy", "DDDDDPDDDDDPPPPPPP", {}},
        // Its grid assigns each row from a temporary made in the assignment,
        // the parameter itself: no copy where the project's containers make
        // one, and no fault.
        LearnerCase{"swap_elided", "DDDDDPDDDDDPPPPP", {}},
        // No check for self-assignment: only the self-assignment departs, at its copy.
        LearnerCase{"self_assign_unchecked", "PPPPPPDPPPPPPPPPPP", {}},
        // The copy's line names the block before it is taken.
        LearnerCase{"line_before_block", "RRRRRPRRRRRPPPPRRR", {}}),
    [](const ::testing::TestParamInfo<LearnerCase>& learner_case) {
        return std::string(learner_case.param.name);
    });

TEST(Check, TheSelfAssignmentDepartsAtItsCopyAndSaysWhy)
{
    const ChildResult run = check({learner("self_assign_unchecked")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("  departs           self-assignment     a 2 x 2 grid whose row 0 is assigned to itself "
                           "once it is filled\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("      line 36: the project's own containers write \"1\", this "
                                                      "run \"\\[deep_copy\\] arr1 new    [0-9a-f]+\"\n")))
        << run.out;
    EXPECT_NE(run.out.find("      the row is assigned to itself: a copy here means that operator= does not check "
                           "for self-assignment"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n" + learner("self_assign_unchecked") +
                           ": 17 of 18 scenarios pass; faults 0, departs 1, crashed 0, does not compile 0\n"),
              std::string::npos)
        << run.out;
}

TEST(Check, AFormThatIsOffIsNamedInTheLearnersTerms)
{
    const ChildResult run = check({"--json", learner("percent_p")});
    ASSERT_TRUE(run.exited) << run.err;
    const std::string demonstration = scenario(run.out, "demonstration");
    EXPECT_NE(demonstration.find("the address has a 0x prefix; the form writes it as %x does, without one"),
              std::string::npos)
        << demonstration;
}

TEST(Check, TheProjectsOwnContainersPassEveryScenario)
{
    const ChildResult run = check({std::string(GRID_SOURCE_DIR) + "/include/grid_demo/array1d.h",
                                   std::string(GRID_SOURCE_DIR) + "/include/grid_demo/array2d.h"});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(": all 18 scenarios pass\n"), std::string::npos) << run.out;
}

TEST(Check, HeadersOfTheLearnersOwnNamingAreFoundInTheFolder)
{
    const ChildResult run = check({folder("own_names")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "grid_check: " + folder("own_names") + " (" + folder("own_names/Array1D.hpp") + ", " +
                  folder("own_names/Array2D.hpp") + "), built with " + GRID_CHECK_CXX);
    EXPECT_NE(run.out.find(": all 18 scenarios pass\n"), std::string::npos) << run.out;
}

// The grid's check lets the index at its length through: the row past the
// block of rows comes back. The demonstration's read at 1 x 2 goes on into
// it, whatever lies there; asking for the row alone shows the check let it by.
TEST(Check, AnIndexTheCheckLetsThroughIsAFaultOnTheLineItsRefusalWasDue)
{
    const ChildResult run = check({"--json", folder("grid_check_past_end")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(faults(scenario(run.out, "row-at-length")), std::vector<std::string>{"index_let_through@33"}) << run.out;
    EXPECT_NE(scenario(run.out, "row-at-length")
                  .find("the grid's operator[] gives back row 2 of a grid of 2 rows: its index check lets it through"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(faults(scenario(run.out, "row-minus-one")), std::vector<std::string>{}) << run.out;
}

// Addresses in their low 32 bits, as %x given a pointer writes them: the
// drivers write theirs alike, and the library's lines are read so too.
TEST(Check, AddressesInTheirLow32BitsPass)
{
    const ChildResult run = check({folder("low32")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("\n  addresses are written as %x given a pointer writes them: their low 32 bits\n"),
              std::string::npos)
        << run.out;
}

// An operator= that copies first and gives the old block back after: the
// library's give-back comes after the copy's lines, and is the row's own.
TEST(Check, ACopyMadeBeforeTheOldBlockGoesBackPasses)
{
    const ChildResult run = check({folder("copy_first")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(": all 18 scenarios pass\n"), std::string::npos) << run.out;
}

TEST(Check, ABuildThatFailsGivesTheCompilersFirstError)
{
    const ChildResult run = check({"--json", folder("does_not_compile")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(verdicts(run.out), "XXXXXXXXXXXXXXXXXX") << run.out;
    EXPECT_TRUE(std::regex_search(
        run.out,
        std::regex(
            R"re("compiled":false,"warnings":[0-9]+,"first_warning":(null|"[^"]*"),"first_error":"[^"]*array1d\.h:[0-9]+:[0-9]+: error: [^"]+")re")))
        << run.out;
    // Named by the learner's own path, not the copy the compiler was given.
    EXPECT_NE(run.out.find(R"(,"first_error":")" + folder("does_not_compile") + "/array1d.h:"), std::string::npos)
        << run.out;
}

TEST(Check, ARunThatNeverEndsIsStoppedAtTheTimeLimit)
{
    const ChildResult run = check({"--timeout", "1", "--json", folder("endless_loop")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    const std::string stuck = scenario(run.out, "one-element");
    EXPECT_NE(
        stuck.find(
            R"("verdict":"crashed","ended":{"how":"time_limit","text":"was still running after 1 s, and was killed"})"),
        std::string::npos)
        << stuck;
    EXPECT_NE(scenario(run.out, "demonstration").find(R"("verdict":"passes")"), std::string::npos) << run.out;
}

TEST(Check, ManySubmissionsEndWithASummaryLineEach)
{
    const ChildResult run = check({learner("index_error"), learner("assign_leak")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\nSummary\n  " + learner("index_error") + ": all 18 scenarios pass\n  " +
                           learner("assign_leak") +
                           ": 8 of 18 scenarios pass; faults 10, departs 0, crashed 0, does not compile 0\n"),
              std::string::npos)
        << run.out;
}

struct UsageCase {
    // Read through GetParam(), which cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    std::vector<std::string> words;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* out)
{
    *out << c.message;
}

class CheckUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CheckUsage, IsRefusedWithStatus2)
{
    const ChildResult run = check(GetParam().words);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              std::string("grid_check: ") + GetParam().message + "\nTry 'grid_check --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, CheckUsage,
    ::testing::Values(UsageCase{{}, "no submission: name a folder, or the two headers"},
                      UsageCase{{"--timeout", "0", "."}, "--timeout 0: not a number of seconds from 1 to 3600"},
                      UsageCase{{"--timeout"}, "--timeout needs a number of seconds"},
                      UsageCase{{"--fast", "."}, "no option --fast"},
                      UsageCase{{"/nonexistent"}, "no such file or folder: /nonexistent"},
                      UsageCase{{GRID_CHECK_FOLDERS "/low32/array1d.h"},
                                "one header: name the row's and then the grid's, or a folder that holds both"},
                      UsageCase{{".", GRID_CHECK_FOLDERS "/low32/array1d.h"},
                                "name folders, each holding array1d.h and array2d.h, or the two headers, not both"},
                      UsageCase{{GRID_CHECK_FOLDERS "/low32/array2d.h", GRID_CHECK_FOLDERS "/low32/array1d.h"},
                                "headers the other way round: " GRID_CHECK_FOLDERS "/low32/array2d.h declares the grid "
                                "and " GRID_CHECK_FOLDERS "/low32/array1d.h the row; name the row's header first"}));

TEST(Check, AMissingHeaderIsTheSubmissionsFault)
{
    const ChildResult run = check({GRID_CHECK_FOLDERS});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "grid_check: " + std::string(GRID_CHECK_FOLDERS) + " (" + GRID_CHECK_FOLDERS + "/array1d.h, " +
                           GRID_CHECK_FOLDERS + "/array2d.h), built with " + GRID_CHECK_CXX + "\n" +
                           GRID_CHECK_FOLDERS + ": not checked: cannot read " + GRID_CHECK_FOLDERS +
                           "/array1d.h: No such file or directory\n");
}

TEST(Check, NoCompilerIsGridChecksOwnError)
{
    std::vector<std::string> argv = {GRID_CHECK_PATH, learner("index_error")};
    const ChildResult run = run_program(argv, Stdout::pipe, "/dev/null", {{"CXX", std::string("/nonexistent/c++")}});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("grid_check: cannot build the requests library with /nonexistent/c++: "), std::string::npos)
        << run.err;
}

} // namespace
