// SPDX-License-Identifier: MIT
// Learners' own containers, each with a classic mistake, run as a course
// runs them (both streams into one, as `./a.out 2>&1` gives them) and read
// by grid_explain: each fault the run proves on the line that proves it,
// none that did not happen, and the run's end as it came. Where
// AddressSanitizer judges the same program, the reading names what it finds.
#include "child_process.h"
#include "harness/program_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string learner(const std::string& name)
{
    return std::string(GRID_LEARNER_DIR) + "/learner_" + name;
}

// The kinds of the faults in a JSON summary's list `list`, in order.
std::vector<std::string> fault_kinds(const std::string& summary, const std::string& list)
{
    std::vector<std::string> kinds;
    const std::size_t start = summary.find("\"" + list + "\":[");
    if (start == std::string::npos) {
        return kinds;
    }
    const std::string faults = summary.substr(start, summary.find(']', summary.find("}]", start)) - start);
    static const std::regex kind(R"re(\{"kind":"([a-z_]+)")re");
    for (auto it = std::sregex_iterator(faults.begin(), faults.end(), kind); it != std::sregex_iterator(); ++it) {
        kinds.push_back((*it)[1]);
    }
    return kinds;
}

// The ownership fault AddressSanitizer reports first, as the reading names
// it: "" when it reports none (it may still report running out of memory,
// as a clang++ build does for new[] of a negative length).
std::string asan_fault(const std::string& err)
{
    const std::vector<std::pair<std::string, std::string>> names = {
        {"attempting double-free", "double_give_back"},
        {"heap-use-after-free", "use_after_give_back"},
        {"attempting free on address which was not malloc()-ed", "not_the_start"},
        {"alloc-dealloc-mismatch", "delete_for_array"},
        {"heap-buffer-overflow", "write_past_block"},
    };
    const std::string report = "ERROR: AddressSanitizer: ";
    for (std::size_t at = err.find(report); at != std::string::npos; at = err.find(report, at + 1)) {
        for (const auto& [said, kind] : names) {
            if (err.compare(at + report.size(), said.size(), said) == 0) {
                return kind;
            }
        }
    }
    // Its leak check runs at exit, when the run got that far.
    return err.find("ERROR: LeakSanitizer: detected memory leaks") != std::string::npos ? "leak" : "";
}

struct Learner {
    const char* name;
    int status;                      // grid_explain's
    std::vector<std::string> faults; // proven, in order
    std::string ending;              // the start of the summary's last line
    std::string asan;                // the fault AddressSanitizer finds first, as the reading names it; "" for none
    int departs = 0;                 // the line where it departs from the demonstration's order; 0: it does not
    bool exits = false;              // the run ends through exit, not by a signal
    // What is read instead when the C library speaks its last words, as it
    // does on some runs and not on others (where the heap lies changes
    // from run to run); null where it always does or never.
    const Learner* reported = nullptr;
};

bool has_last_words(const std::string& out)
{
    return out.find("free(): invalid pointer\n") != std::string::npos ||
           out.find("munmap_chunk(): invalid pointer\n") != std::string::npos;
}

TEST(Learners, EachRunIsReadAsItHappened)
{
    // The report proves the bad give-back, of the row's block or of the
    // block of rows.
    const Learner scalar_delete_reported = {
        "scalar_delete", 3, {"not_the_start"}, "  Ended: the transcript stops at line 45, the C library's report \"",
        "not_the_start",
    };
    const std::vector<Learner> learners = {
        {"double_delete",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 45, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "double_give_back",
         // Its temporary lives to the end of the loop's body.
         8},
        // An operator= that keeps the temporary's pointer writes the lines
        // of a swap whose by-value parameter is the temporary itself: each
        // next temporary taken where the one before lay proves the shallow
        // copy, and the writes into it; row 3's is left open.
        {"shallow_copy",
         3,
         {"shallow_copy", "shallow_copy", "shallow_copy", "use_after_give_back", "use_after_give_back",
          "use_after_give_back", "use_after_give_back", "use_after_give_back", "use_after_give_back",
          "double_give_back"},
         "  Ended: the transcript stops at line 33, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back"},
        // glibc takes the count in front of row 0 for a chunk's size and
        // faults without a word: the lines then fit a run that stopped
        // after its last row, and delete for delete[] is only possible.
        {"scalar_delete",
         0,
         {},
         "  Ended: the transcript stops at line 44: ",
         "not_the_start",
         0,
         false,
         &scalar_delete_reported},
        // deep_copy takes a block and copies into it, then keeps the other
        // row's pointer: each row's cells are written in its temporary's
        // block, given back already, as the sanitizer finds first.
        {"copy_shares",
         3,
         // Each next temporary taken where the one before lay proves the
         // writes into it; row 3's, the last, only the report proves.
         {"shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy", "use_after_give_back",
          "use_after_give_back", "shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy",
          "double_give_back"},
         "  Ended: the transcript stops at line 45, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back"},
        // The compiler's copy constructor makes operator='s parameter, which
        // shares the temporary's block: one Array1 more than the exercise
        // writes, where its row should be named. A copy constructor of the
        // row's own that writes no line would write the same, so only the
        // C library's report proves the block given back twice.
        {"by_value_assign",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 10, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "double_give_back",
         9},
        // The same containers under a driver that goes on to assign row 0
        // from row 1: glibc aborts at row 0, before the driver gets there.
        {"by_value_row_from_row",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 10, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "double_give_back",
         9},
        {"by_value_keeps_old",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 10, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "double_give_back",
         9},
        // A shallow copy in a grid that gives its rows' blocks back itself:
        // glibc aborts at the first, which no line shows given back.
        {"shallow_clears_rows",
         3,
         {"shallow_copy", "shallow_copy", "shallow_copy", "shallow_copy"},
         "  Ended: the transcript stops at line 32, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back",
         5},
        // The same, with the temporary declared in the grid's loop: it dies
        // after the row's line, and only the line after it tells it from the
        // next row's temporary failing.
        {"by_value_loop_body",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 11, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "double_give_back",
         10},
        // The copy's loop runs once too often: it reads past the temporary's
        // block, as the sanitizer finds first, and writes past the row's.
        {"off_by_one_copy",
         3,
         {"write_past_block", "write_past_block", "write_past_block", "write_past_block"},
         "  Ended: normally: ",
         "write_past_block",
         0,
         true},
        // The constructor's loop runs once too often, but only names the
        // Elements: every write past a block is possible, none proven, and
        // the sanitizer finds nothing.
        {"off_by_one_constructor", 0, {}, "  Ended: normally: ", "", 0, true},
        // The exercise's index check ends the run with status 0.
        {"index_error", 0, {}, "  Ended: an invalid index: row 1 is outside a grid of 1 row; ", "", 0, true},
        // The copy operator= returns by value shares the row's block and
        // gives it back: without the library's lines a by-value parameter
        // writes the same lines, so the row's writes into it are possible
        // uses after give-back; glibc's report proves the double one.
        {"returns_by_value",
         3,
         {"double_give_back"},
         "  Ended: the transcript stops at line 27, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back",
         9},
        // Rows made alone before the grid: one dies at once, the others
        // after the grid, the last made first.
        {"rows_alone",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         1,
         true},
        {"rows_alone_index",
         0,
         {},
         "  Ended: an invalid index: a row made alone was asked for an Element outside it (the line does not say "
         "which index); ",
         "",
         1,
         true},
        // Copy and swap: the parameter's copy comes before the operator=. An
        // operator= that keeps the parameter's pointer with no swap writes
        // the same lines, so each row's shallow copy is only possible, and
        // the sanitizer finds nothing.
        {"copy_and_swap",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         4,
         true},
        // Copy and swap whose grid assigns each row from a temporary made in
        // the assignment: the temporary is the parameter, its copy elided.
        // The lines are those of an operator= that keeps the temporary's
        // pointer, and no later block lies where a row's does: each shallow
        // copy is only possible, and the sanitizer finds nothing.
        {"swap_elided",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         30,
         true},
        // A by-value operator= that takes its parameter's block and leaves
        // it null, and copy and swap whose empty rows hold a null pointer,
        // each assigned from a temporary that is its parameter: the lines
        // of an operator= that keeps the temporary's pointer.
        {"steal_elided",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         0,
         true},
        {"swap_elided_null",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         0,
         true},
        // Rows assigned from temporaries the driver makes once the grid is
        // filled: each temporary's Elements, then the operator= that names
        // the row, its copy, and the temporary's release.
        {"temporary_reassigned",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         32,
         true},
        // The same rows assigned again once the grid is filled: each
        // parameter's copy, of a row no line names, comes before the
        // operator= that names the row; each swap is as open as the rows'.
        {"swap_reassigned",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         6,
         true},
        // Copy and swap with no copy constructor of its own: no line shows
        // the parameter's copy, and each row takes the temporary's pointer,
        // which its first cell line proves. Each temporary lies where the
        // one before it was given back, which proves each row's cells
        // written into a block given back, but the last row's; glibc aborts
        // at the last row's give-back, the second of its block.
        {"swap_without_copy_constructor",
         3,
         {"shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy", "use_after_give_back",
          "use_after_give_back", "shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy",
          "double_give_back"},
         "  Ended: the transcript stops at line 37, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back",
         5},
        // The same with a copy constructor that copies deeply and writes no
        // line: each row's first cell line shows the block it took.
        {"swap_silent_copy",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         5,
         true},
        // The driver's own fill loop asks for Element 2 of row 0: the index
        // check ends the run where the next cell's line was due.
        {"fill_past_row",
         0,
         {},
         "  Ended: an invalid index: the cell the driver asked for is outside the grid of 2 rows",
         "",
         20,
         true},
        // Its empty rows hold a null pointer: the same lines as blocks of none.
        {"null_rows",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         0,
         true},
        // Copy and swap without the swap: the parameter gives back the block
        // the row took from it. Only row 1's parameter's copy, taken where
        // that block lay, proves it, and with it the writes into it; glibc
        // aborts at row 1's double give-back.
        {"swap_kept_pointer",
         3,
         {"shallow_copy", "use_after_give_back", "use_after_give_back", "double_give_back"},
         "  Ended: the transcript stops at line 27, the C library's report \"free(): double free detected in tcache "
         "2\": ",
         "use_after_give_back",
         4},
        // Its copies of no Elements hold a null pointer too, which their
        // lines show: no block, and nothing to give back.
        {"null_copies", 0, {}, "  Ended: an invalid index: Element 1 is outside a row of 0 Elements; ", "", 0, true},
        // Row 0 assigned to itself once the grid is filled, with no check for
        // it: no line says from which row it copies, and the sanitizer finds
        // nothing, as the copy reads the row's new block onto itself.
        {"self_assign_unchecked",
         0,
         {},
         "  Ended: normally: the grid and every block were given back, as far as the transcript shows.",
         "",
         22,
         true},
        {"uncaught_failure",
         0,
         {},
         // std::bad_array_new_length from g++, std::bad_alloc from clang++.
         "  Ended: the transcript stops at line 2, the C++ runtime's report of an uncaught storage failure, "
         "std::bad_",
         ""},
    };
    for (const Learner& first : learners) {
        SCOPED_TRACE(first.name);
        const ChildResult run = run_program({learner(first.name)}, Stdout::with_stderr);
        const Learner& l = first.reported != nullptr && has_last_words(run.out) ? *first.reported : first;
        EXPECT_EQ(run.exited, l.exits) << run.status;
        if (l.exits) {
            EXPECT_EQ(run.status, 0);
        }
        const ChildResult text = explain(run.out);
        EXPECT_EQ(text.status, l.status) << text.err << text.out;
        ASSERT_FALSE(text.out_lines().empty());
        EXPECT_EQ(text.out_lines().back().rfind(l.ending, 0), 0U) << text.out_lines().back();
        const ChildResult json = explain(run.out, {"--json"});
        ASSERT_FALSE(json.out_lines().empty());
        const std::string summary = json.out_lines().back();
        EXPECT_EQ(fault_kinds(summary, "faults"), l.faults) << summary;
        const std::string departs = R"("departs":{"line":)" + std::to_string(l.departs) + ",";
        EXPECT_EQ(summary.find(departs) != std::string::npos, l.departs > 0) << summary;
        if (!GRID_LEARNER_ASAN) {
            continue;
        }
        // As a real allocator would, the sanitizer's fails a request it cannot meet.
        const ChildResult judged = run_program({learner(l.name) + "_asan"}, Stdout::pipe, "/dev/null",
                                               {{"ASAN_OPTIONS", std::string("allocator_may_return_null=1")}});
        const std::string found = asan_fault(judged.err);
        EXPECT_EQ(found, l.asan) << judged.err;
        if (!found.empty()) {
            // The reading names it, as proven or as possible.
            std::vector<std::string> named = fault_kinds(summary, "faults");
            const std::vector<std::string> open = fault_kinds(summary, "possible_faults");
            named.insert(named.end(), open.begin(), open.end());
            EXPECT_NE(std::find(named.begin(), named.end(), l.asan), named.end()) << summary;
        }
    }
}

// The same learners linked with the requests library: its lines show each
// block taken and given back, and it refuses a bad give-back instead of
// letting the C library end the run, so each run goes on to its end and the
// faults are proven by the allocator's word.
TEST(Learners, WithTheRequestsLibraryEachRunIsReadToItsEnd)
{
    struct Linked {
        const char* name;
        int status;                      // grid_explain's
        std::vector<std::string> faults; // proven, in order
        std::string ending;              // the start of the summary's last line
        std::string asan;                // the fault AddressSanitizer finds first, as the reading names it
        bool exits;                      // the run ends through exit, not by a signal
        std::size_t possible = 0;        // the faults said as possible
        std::string in_summary{};        // what the JSON summary holds, as a regular expression
        bool asan_may_miss = false;      // the sanitizer finds it with one compiler, not with another
        // Where no line shows what the sanitizer finds, the fault the reading
        // names in its place: what the run did next with it.
        std::string named_instead{};
    };
    const auto times = [](std::size_t n, const std::string& kind) {
        return std::vector<std::string>(n, kind);
    };
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Linked> learners = {
        // The grid gives every row's block back before delete[] destroys the
        // rows, which give them back again: each row's destructor, from the
        // last row to the first.
        {"double_delete", 3, times(4, "double_give_back"),
         "  Ended: normally: the grid and every block were given back.", "double_give_back", true},
        // The same grid, whose rows let go of their pointers: no row gives
        // its block back twice.
        {"grid_clears_rows", 0, {}, "  Ended: normally: the grid and every block were given back.", "", true},
        {"shallow_copy", 3,
         join(join(times(4, "shallow_copy"), times(8, "use_after_give_back")), times(4, "double_give_back")),
         "  Ended: normally: the grid and every block were given back.", "use_after_give_back", true},
        // delete for delete[]: row 0 alone is destroyed, and the block of
        // rows goes back from row 0's address, which the library refuses.
        {"scalar_delete", 3, join(join(times(3, "never_destroyed"), {"not_the_start"}), times(4, "leak")),
         "  Ended: normally, with blocks still held: G, E1, E2, E3.", "not_the_start", true},
        {"off_by_one_copy", 3, times(4, "write_past_block"),
         "  Ended: normally: the grid and every block were given back.", "write_past_block", true},
        // The grid's destructor runs one row past its block of rows and
        // gives back what lies there, which the library refuses: the read
        // past the block, which the sanitizer finds, no line shows; the
        // address no request took, the library's line does.
        {"off_by_one_destructor",
         3,
         {"not_requested"},
         "  Ended: normally: the grid and every block were given back.",
         "write_past_block",
         true,
         0,
         "",
         false,
         "not_requested"},
        // The allocator's line after the by-value parameter's Array1 shows it
        // give back the temporary's block: the copy constructor copied the
        // pointer, and the temporary's own release gives the block back again.
        {"by_value_assign",
         3,
         {"shallow_copy", "double_give_back", "shallow_copy", "double_give_back", "shallow_copy", "double_give_back",
          "shallow_copy", "double_give_back"},
         "  Ended: normally: the grid and every block were given back.",
         "double_give_back",
         true},
        // Once the grid is filled, row 0 assigned from row 1, row 1 from row
        // 0, row 0 from itself: each parameter, a copy of the row it is
        // given, gives that row's block back under it, and the next
        // operator= of that row gives it back again; the last parameter
        // gives back once more the block row 1's parameter gave back first.
        {"by_value_row_from_row",
         3,
         {"shallow_copy", "double_give_back", "shallow_copy", "double_give_back", "shallow_copy", "double_give_back",
          "shallow_copy", "double_give_back", "shallow_copy", "double_give_back"},
         "  Ended: normally: the grid and every block were given back.",
         "double_give_back",
         true,
         0,
         R"re(\{"kind":"shallow_copy","block":"E1","lines":\[43,24,37\],"line":43\},)re"
         R"re(\{"kind":"double_give_back","block":"E1","lines":\[45,24,25,43\],"line":45\},)re"
         R"re(\{"kind":"shallow_copy","block":"E0","lines":\[51,39,45\],"line":51\},)re"
         R"re(\{"kind":"double_give_back","block":"E0","lines":\[53,39,40,51\],"line":53\},)re"
         R"re(\{"kind":"shallow_copy","block":"E0","lines":\[59,39,51,53\],"line":59\},)re"
         R"re(\{"kind":"double_give_back","block":"E0","lines":\[59,39,40,51\],"line":59\}\])re"},
        // The same, whose operator= gives no old block back: a row left
        // pointing at a block given back gives nothing back when assigned
        // again, and the last parameter's give-back is the second one of the
        // block line 47 gave back. The blocks the operator= kept are leaks.
        {"by_value_keeps_old",
         3,
         {"shallow_copy", "double_give_back", "shallow_copy", "double_give_back", "shallow_copy", "shallow_copy",
          "shallow_copy", "double_give_back", "leak", "leak", "leak"},
         "  Ended: normally, with blocks still held: Z0, E0, Z1.",
         "double_give_back",
         true,
         0,
         R"re(\{"kind":"double_give_back","block":"E0","lines":\[54,36,37,47\],"line":54\})re"},
        // The grid's own give-back of each row's block is the second: the
        // library says the block went back before, and the rows let go.
        {"shallow_clears_rows", 3,
         join(join(times(4, "shallow_copy"), times(8, "use_after_give_back")), times(4, "double_give_back")),
         "  Ended: normally: the grid and every block were given back.", "use_after_give_back", true},
        // The same with the temporary declared in the grid's loop: the
        // parameter's give-back comes before the row's line, the
        // temporary's after it.
        {"by_value_loop_body",
         3,
         {"shallow_copy", "double_give_back", "shallow_copy", "double_give_back", "shallow_copy", "double_give_back",
          "shallow_copy", "double_give_back"},
         "  Ended: normally: the grid and every block were given back.",
         "double_give_back",
         true,
         0,
         R"re("departs":\{"line":19,)re"},
        // The row gives its block back with delete: glibc would free it
        // without a word, and the transcript alone is a correct run's. The
        // library refuses each, the temporaries' and the rows', which stay
        // held to the end, and are no leak of the program's.
        // deep_copy copies, then keeps the other row's pointer: the library's
        // line has shown the temporary's block given back, so each write
        // into it is proven, and so is the row's own give-back of it; the
        // copies are held by no row to the end.
        {"copy_shares", 3,
         join(join({"shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy", "use_after_give_back",
                    "use_after_give_back", "shallow_copy", "use_after_give_back", "use_after_give_back", "shallow_copy",
                    "use_after_give_back", "use_after_give_back"},
                   times(4, "double_give_back")),
              times(4, "leak")),
         "  Ended: normally, with blocks still held: E0, E1, E2, E3.", "use_after_give_back", true},
        // The constructor's loop names one Element past each block: the
        // empty rows' Element 0, each after its block's request, and each
        // temporary's Element 2. Each write is only possible.
        {"off_by_one_constructor", 0, {}, "  Ended: normally: the grid and every block were given back.", "", true, 8},
        // Leaks: only the library's lines show them, as the blocks still
        // held at the end. The destructor gives nothing back, temporaries'
        // and copies' alike; operator= forgets each row's empty block.
        {"destructor_leak", 3, times(4, "leak"), "  Ended: normally, with blocks still held: T0, E0, T1, E1.", "leak",
         true},
        {"assign_leak", 3, times(2, "leak"), "  Ended: normally, with blocks still held: Z0, Z1.", "leak", true},
        // The temporary, the parameter itself, gives nothing back: it held
        // no block any more, or its destructor gives none back and it shares
        // the row's; the shallow copy is left open.
        {"steal_elided",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         3,
         R"re("blocks_taken":7,"blocks_given_back":7,.*"possible_faults":\[\{"kind":"shallow_copy")re"},
        {"swap_elided_null",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         3,
         R"re("blocks_taken":4,"blocks_given_back":4,.*"possible_faults":\[\{"kind":"shallow_copy")re"},
        // A temporary made again for a row keeps the request that took it,
        // beside the row's first temporary of the same name.
        {"temporary_reassigned",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":14,"blocks_given_back":14,.*"departs":\{"line":49,)re"},
        {"temporary_leak", 3, times(8, "leak"),
         "  Ended: normally, with blocks still held: T0, E0, T1, T1, E1, T2, T2, E2.", "leak", true},
        {"row_scalar_delete", 3, times(4, "delete_for_array"),
         "  Ended: normally, with blocks still held: T0, E0, T1, E1.", "delete_for_array", true},
        // The allocator's lines show each parameter give back the row's empty
        // block, as a swap hands it over: nothing is left open.
        {"copy_and_swap",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":13,"blocks_given_back":13,.*"departs":\{"line":11,)re"},
        // The parameter that is the temporary itself gives back the row's
        // empty block, as the swap hands it over: no shallow copy.
        {"swap_elided",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":10,"blocks_given_back":10,.*"departs":\{"line":44,)re"},
        // Once the grid is filled too: each parameter gives back the row's
        // old block, which the row handed it.
        {"swap_reassigned",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":12,"blocks_given_back":12,.*"departs":\{"line":12,)re"},
        // No request for a parameter's copy proves at each operator= that
        // the row takes the temporary's pointer: each cell is then written
        // into a block given back, which each row gives back again.
        {"swap_without_copy_constructor", 3,
         join(join(times(4, "shallow_copy"), times(8, "use_after_give_back")), times(4, "double_give_back")),
         "  Ended: normally: the grid and every block were given back.", "use_after_give_back", true},
        // The request before each operator= is the parameter's copy, which
        // the row takes.
        {"swap_silent_copy",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":13,"blocks_given_back":13,.*"departs":\{"line":12,)re"},
        // The parameter gives back the block the row took from it, as the
        // library's line after its Array1 shows: the row writes into it.
        {"swap_silent_kept_pointer",
         3,
         {"shallow_copy", "use_after_give_back", "use_after_give_back"},
         "  Ended: an invalid index: row 1 is outside a grid of 1 row; ",
         "use_after_give_back",
         true},
        {"swap_silent_kept_rows", 3,
         join(join(times(3, "shallow_copy"), times(6, "use_after_give_back")), times(3, "double_give_back")),
         "  Ended: normally: the grid and every block were given back.", "use_after_give_back", true},
        // exit leaves the grid's blocks held: the library tells them, and
        // they are no leak of the program's.
        {"index_error", 0, {}, "  Ended: an invalid index: row 1 is outside a grid of 1 row; ", "", true},
        // Each row made alone gives back the block its request took, the
        // last made first once the grid is torn down; or, where its
        // destructor gives nothing back, leaks it; or, asked for an Element
        // outside it, holds it as exit leaves it.
        {"rows_alone",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":10,"blocks_given_back":10,"held_at_end":\[\])re"},
        // The copy operator= returns by value dies first: the library's line
        // after it gives back the row's own block, not the temporary's.
        {"returns_by_value", 3,
         join(join(times(2, "shallow_copy"), times(4, "use_after_give_back")), times(2, "double_give_back")),
         "  Ended: normally: the grid and every block were given back.", "use_after_give_back", true, 0,
         R"re("faults":\[\{"kind":"shallow_copy","block":"E0","lines":\[14,10,11\],"line":14\})re"},
        {"rows_alone_leak", 3, times(7, "leak"),
         "  Ended: normally, with blocks still held: T0, E0, T1, E1, A0, A1, A2.", "leak", true, 0,
         R"re("faults":\[\{"kind":"leak","block":"A0","lines":\[48,1\],"line":48\},\{"kind":"leak","block":"A1")re"},
        {"rows_alone_index",
         0,
         {},
         "  Ended: an invalid index: a row made alone was asked for an Element outside it",
         "",
         true,
         0,
         R"re("held_at_end":\["A0"\],"ending":"invalid_index")re"},
        // The self-assignment gives row 0's block back, then copies into a
        // new one.
        {"self_assign_unchecked",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("departs":\{"line":33,)re"},
        // exit leaves what the grid holds, which is no leak.
        {"fill_past_row",
         0,
         {},
         "  Ended: an invalid index: the cell the driver asked for is outside the grid of 2 rows",
         "",
         true,
         0,
         R"re("held_at_end":\["G","E0","E1"\],"ending":"invalid_index".*"departs":\{"line":31,)re"},
        // No request for the empty rows: they hold no block, and their
        // operator= gives none back.
        {"null_rows",
         0,
         {},
         "  Ended: normally: the grid and every block were given back.",
         "",
         true,
         0,
         R"re("blocks_taken":5,"blocks_given_back":5)re"},
        // The library's line after each parameter's Array1 proves the shallow
        // copy; the empty blocks the rows never handed over are left behind.
        {"swap_kept_pointer", 3,
         join(join(join(times(2, "shallow_copy"), times(4, "use_after_give_back")), times(2, "double_give_back")),
              times(2, "leak")),
         "  Ended: normally, with blocks still held: Z0, Z1.", "use_after_give_back", true},
        // No request for an empty row, a temporary or a copy: the block of
        // rows is all the run takes, held at exit.
        {"null_copies",
         0,
         {},
         "  Ended: an invalid index: Element 1 is outside a row of 0 Elements; ",
         "",
         true,
         0,
         R"re("blocks_taken":1,"blocks_given_back":0,"held_at_end":\["G"\])re"},
        // Of the blocks still held at exit, the temporary's, which no row
        // holds, is a leak.
        {"index_error_leak",
         3,
         {"leak"},
         "  Ended: an invalid index: row 1 is outside a grid of 1 row; ",
         "leak",
         true},
        // The grid's destructor destroys no row: the library's lines at exit
        // show the run returned with the rows and their blocks left behind.
        // LeakSanitizer finds the leak in clang++'s build, not in g++'s.
        {"grid_destructor_leak", 3, join(times(2, "never_destroyed"), times(3, "leak")),
         "  Ended: normally, with blocks still held: G, E0, E1.", "leak", true, 0, "", true},
        // A temporary's block the library's lines never show given back is
        // held still: a row that writes into it uses no block given back,
        // and holds it at exit. The copy no row holds is the leak.
        {"copy_shares_leak_exit",
         3,
         {"shallow_copy", "leak"},
         "  Ended: an invalid index: row 1 is outside a grid of 1 row; ",
         "leak",
         true},
        // The same with a refused give-back by delete.
        {"shallow_scalar_exit",
         3,
         {"shallow_copy", "delete_for_array"},
         "  Ended: an invalid index: row 1 is outside a grid of 1 row; ",
         "delete_for_array",
         true},
        // The row of length -1 fails: with g++ before new[] asks, and what
        // the grid wrote is lost with the run, leaving the library's lines
        // alone; clang++ asks, and the failed request's line flushes it.
        {"uncaught_failure",
         0,
         {},
         "  Ended: the transcript stops at line ",
         "",
         false,
         0,
         R"re("requests_unshown":5|"held_at_end":\["G","Z0","Z1","Z2","Z3"\])re"},
    };
    for (const Linked& l : learners) {
        SCOPED_TRACE(l.name);
        const ChildResult run = run_program({learner(l.name) + "_requests"}, Stdout::with_stderr);
        EXPECT_EQ(run.exited, l.exits) << run.status;
        if (l.exits) {
            EXPECT_EQ(run.status, 0);
        }
        EXPECT_EQ(run.out.rfind("grid_lab: request 1: ", 0), 0U) << run.out;
        const ChildResult text = explain(run.out);
        EXPECT_EQ(text.status, l.status) << text.err << text.out;
        ASSERT_FALSE(text.out_lines().empty());
        EXPECT_EQ(text.out_lines().back().rfind(l.ending, 0), 0U) << text.out_lines().back();
        const ChildResult json = explain(run.out, {"--json"});
        ASSERT_FALSE(json.out_lines().empty());
        const std::string summary = json.out_lines().back();
        EXPECT_EQ(fault_kinds(summary, "faults"), l.faults) << summary;
        EXPECT_EQ(fault_kinds(summary, "possible_faults").size(), l.possible) << summary;
        EXPECT_TRUE(std::regex_search(summary, std::regex(l.in_summary))) << summary;
        if (!GRID_LEARNER_ASAN) {
            continue;
        }
        const ChildResult judged = run_program({learner(l.name) + "_asan"}, Stdout::pipe, "/dev/null",
                                               {{"ASAN_OPTIONS", std::string("allocator_may_return_null=1")}});
        const std::string found = asan_fault(judged.err);
        if (!(l.asan_may_miss && found.empty())) {
            EXPECT_EQ(found, l.asan) << judged.err;
        }
        if (!found.empty()) {
            const std::vector<std::string> proven = fault_kinds(summary, "faults");
            const std::string named = l.named_instead.empty() ? found : l.named_instead;
            EXPECT_NE(std::find(proven.begin(), proven.end(), named), proven.end()) << summary;
        }
    }
}

// Runs whose lines the reader does not take as any run of the containers:
// each is rejected at the line where it departs, which says what it
// expected there.
TEST(Learners, RunsBeyondTheReadingAreRejectedWhereTheyDepart)
{
    struct Rejected {
        const char* program;
        const char* said; // the start of grid_explain's message
        std::string why;  // its end
    };
    const std::vector<Rejected> runs = {
        // The copy's line names the block the row gave back just before: with
        // the library's quarantine no request took that address.
        {"line_before_block_requests",
         "grid_explain: line 12: expected a block of row 0's own, found \"[deep_copy] arr1 new    ",
         "\" (no storage request took it: it is Z0, which line 11 gave back, as a line that names the block before "
         "new[] takes it would)\n"},
        // A grid whose destructor destroys no row, then the rows made alone
        // before it: their releases alone do not tell whose they are.
        {"rows_alone_grid_leak",
         "grid_explain: line 31: expected 4 releases (\"Array1\"): the grid's rows', then the rows made alone's, found "
         "\"Array1\"",
         " (there are 2, and without the allocator's lines they do not tell whose they are)\n"},
    };
    for (const Rejected& r : runs) {
        SCOPED_TRACE(r.program);
        const ChildResult text = explain(run_program({learner(r.program)}, Stdout::with_stderr).out);
        EXPECT_EQ(text.status, 1) << text.err;
        EXPECT_EQ(text.err.rfind(r.said, 0), 0U) << text.err;
        EXPECT_TRUE(text.err.size() > r.why.size() &&
                    text.err.compare(text.err.size() - r.why.size(), r.why.size(), r.why) == 0)
            << text.err;
    }
    // Without the quarantine the allocator hands the given-back address out
    // again, so the early line names the very block then taken.
    EXPECT_EQ(explain(run_program({learner("line_before_block")}, Stdout::with_stderr).out).status, 0);
}

// Rows made alone before the grid: without the library's lines, a row of
// no Elements made alone writes no line, so an Array1 before the grid may be
// its release rather than the latest row's, which the line says; and once
// the grid is made, "Out of index range" may be a row made alone's as well
// as the grid's, which the line does not say, so it is not read.
TEST(Learners, RowsMadeAloneAreToldNoMoreThanTheLinesShow)
{
    Lines run = run_program({learner("rows_alone")}, Stdout::with_stderr).out_lines();
    const ChildResult text = explain(join(run));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  Array1                                      a row made alone released, A0 given back, "
                            "as the latest made dies first; or, where a row of no Elements was made alone after it, "
                            "which writes no line of its own, or where delete gives back a row made by new, that row "
                            "is released here, and A0 lives on: "),
              std::string::npos)
        << text.out;
    const ChildResult linked = explain(run_program({learner("rows_alone_requests")}, Stdout::with_stderr).out);
    EXPECT_EQ(linked.out.find("where a row of no Elements was made alone"), std::string::npos) << linked.out;
    // A constructor whose loop runs once too often names one Element more:
    // a write past the block, if it writes what it names.
    Lines past = run;
    ASSERT_EQ(past.at(1).rfind("[1] arr1 new   ", 0), 0U) << past.at(1);
    std::istringstream words(past.at(1).substr(std::string("[1] arr1 new   ").size()));
    std::string element_one;
    words >> element_one;
    std::array<char, 64> element_two{};
    std::snprintf(element_two.data(), element_two.size(), "[1] arr1 new   %llx    2   len:2",
                  std::stoull(element_one, nullptr, 16) + 4);
    past.insert(past.begin() + 2, element_two.data());
    const ChildResult named = explain(join(past), {"--json"});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find(R"("possible_faults":[{"kind":"write_past_block","block":"A0","lines":[3,1]}])"),
              std::string::npos)
        << named.out;
    const auto value = std::find(run.begin(), run.end(), "1");
    ASSERT_NE(value, run.end());
    const auto line = std::to_string(value - run.begin() + 1);
    *value = "Out of index range";
    run.erase(value + 1, run.end());
    const ChildResult index = explain(join(run));
    EXPECT_EQ(index.status, 1) << index.err;
    EXPECT_EQ(index.err, "grid_explain: line " + line +
                             ": expected the value of cell (1, 1), \"1\", found \"Out of index range\" (a row made "
                             "alone is alive too, and the line does not say whose index is outside)\n");
}

// Rows that hold a null pointer took no request for an empty block: a
// give-back right after a row's copy, where a row that copies first gives
// its old block back, is no run of theirs (row 0's temporary's release is
// cut out here, so its give-back follows the copy).
TEST(Learners, AGiveBackAfterACopyOfRowsHoldingNullIsNoRun)
{
    Lines run = run_program({learner("null_rows_requests")}, Stdout::with_stderr).out_lines();
    const auto released = std::find(run.begin(), run.end(), "Array1");
    ASSERT_NE(released, run.end());
    ASSERT_EQ(released[-1].rfind("[deep_copy]   ", 0), 0U) << released[-1];
    ASSERT_EQ(released[1].rfind("grid_lab: give back ", 0), 0U) << released[1];
    const std::string give_back = released[1];
    run.erase(released);
    const ChildResult text = explain(join(run));
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.err.find(": expected a line of the transcript: no block is due to be given back, found \"" +
                            give_back + "\""),
              std::string::npos)
        << text.err;
}

// With the requests library, a by-value parameter that shares a row's
// pointer gives it back with a line of the library's; a transcript whose last
// parameter's give-back is cut out is no run.
TEST(Learners, AParametersReleaseWithoutItsGiveBackIsNoRun)
{
    const Lines run = run_program({learner("by_value_row_from_row_requests")}, Stdout::with_stderr).out_lines();
    const auto value = std::find(run.begin(), run.end(), "1");
    ASSERT_NE(value, run.end());
    ASSERT_GE(value - run.begin(), 2);
    ASSERT_EQ(*(value - 2), "Array1");
    const std::string& cut = *(value - 1);
    const std::string said = ": given back before";
    ASSERT_EQ(cut.rfind("grid_lab: give back ", 0), 0U) << cut;
    ASSERT_TRUE(cut.size() > said.size() && cut.compare(cut.size() - said.size(), said.size(), said) == 0) << cut;
    Lines forged(run.begin(), value - 1);
    forged.insert(forged.end(), value, run.end());
    const ChildResult text = explain(join(forged));
    EXPECT_EQ(text.status, 1) << text.out;
    EXPECT_EQ(text.err, "grid_explain: line " + std::to_string(value - run.begin() - 1) +
                            ": expected the by-value parameter's release, then the allocator's give-back of the block "
                            "it shares with the row it copies, found \"Array1\"\n");
    // As it ran, it is consistent.
    EXPECT_EQ(explain(join(run)).status, 3);
}

// The same, where a copy and swap of the filled grid hands the parameter the
// row's old block: with the library, its release needs its give-back.
TEST(Learners, ASwappedParametersReleaseWithoutItsGiveBackIsNoRun)
{
    const Lines run = run_program({learner("swap_reassigned_requests")}, Stdout::with_stderr).out_lines();
    const auto value = std::find(run.begin(), run.end(), "1");
    ASSERT_NE(value, run.end());
    ASSERT_GE(value - run.begin(), 2);
    ASSERT_EQ(*(value - 2), "Array1");
    ASSERT_EQ((value - 1)->rfind("grid_lab: give back ", 0), 0U) << *(value - 1);
    Lines forged(run.begin(), value - 1);
    forged.insert(forged.end(), value, run.end());
    const ChildResult text = explain(join(forged));
    EXPECT_EQ(text.status, 1) << text.out;
    EXPECT_EQ(text.err, "grid_explain: line " + std::to_string(value - run.begin() - 1) +
                            ": expected the by-value parameter's release, then the allocator's give-back of the row's "
                            "old block E1, found \"Array1\"\n");
    // Each request names the block it takes: the reassigned rows' copies
    // too, which only the operator= after their lines names.
    const ChildResult json = explain(join(run), {"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    static const std::regex request(R"re("kind":"request",.*"block":"([A-Z][0-9]*)")re");
    std::vector<std::string> blocks;
    for (auto it = std::sregex_iterator(json.out.begin(), json.out.end(), request); it != std::sregex_iterator();
         ++it) {
        blocks.push_back((*it)[1]);
    }
    EXPECT_EQ(blocks,
              (std::vector<std::string>{"G", "Z0", "Z1", "Z2", "T0", "E0", "T1", "E1", "T2", "E2", "E0", "E1"}));
}

// A temporary made in the assignment is the by-value parameter itself: the
// library's line after its Array1 tells the swap (the row's empty block)
// from an operator= that kept the temporary's pointer (the temporary's
// block). One operator= serves every row: a run whose rows tell both is
// no run.
TEST(Learners, ATemporaryThatIsItsOwnParameterIsToldByWhatItGivesBack)
{
    const Lines run = run_program({learner("swap_elided_requests")}, Stdout::with_stderr).out_lines();
    const ChildResult text = explain(join(run));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("row 0 at G0 assigned from a temporary of 2 Elements, its by-value parameter itself, the "
                            "copy elided: it takes the temporary's block T0 and hands it its empty block Z0, as a "
                            "swap does"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("shallow copy"), std::string::npos) << text.out;
    // Rows 0 and 1: the Array1 that ends each one's assignment, and the
    // request of its temporary before it.
    const auto first_cell = std::find_if(run.begin(), run.end(), [](const std::string& line) {
        return line.rfind("main ", 0) == 0;
    });
    std::vector<std::size_t> released;
    for (std::size_t k = 0; k + 1 < static_cast<std::size_t>(first_cell - run.begin()); ++k) {
        if (run[k] == "Array1" && run[k + 1].rfind("grid_lab: give back ", 0) == 0) {
            released.push_back(k);
        }
    }
    ASSERT_GE(released.size(), 2U) << join(run);
    const struct {
        std::size_t row;
        const char* expected;
    } forgeries[] = {
        {0, "row 1's assignment, then the temporary's release, with its block"},
        {1, "row 1's assignment, then the release of its by-value parameter, with the row's empty block"},
    };
    for (const auto& forgery : forgeries) {
        SCOPED_TRACE(forgery.row);
        const std::size_t at = released[forgery.row];
        std::size_t request = at;
        while (run[request].rfind("grid_lab: request ", 0) != 0) {
            --request;
        }
        Lines forged = run;
        forged[at + 1] = "grid_lab: give back " + run[request].substr(run[request].rfind(' ') + 1);
        const ChildResult read = explain(join(forged));
        EXPECT_EQ(read.status, 1) << read.out;
        EXPECT_NE(read.err.find(std::string("expected ") + forgery.expected), std::string::npos) << read.err;
        EXPECT_NE(read.err.find("(every row is assigned by the same operator=)"), std::string::npos) << read.err;
    }
    // Without the library's lines, a run that aborts there (its stream's
    // lines after the Array1 lost) leaves open which block went back.
    const Lines plain = run_program({learner("swap_elided")}).out_lines();
    const auto second = std::find(std::find(plain.begin(), plain.end(), "Array1") + 1, plain.end(), "Array1");
    ASSERT_NE(second, plain.end());
    Lines cut(plain.begin(), second + 1);
    cut.emplace_back("free(): double free detected in tcache 2");
    const ChildResult stopped = explain(join(cut), {"--summary"});
    EXPECT_EQ(stopped.status, 3) << stopped.err;
    const std::string report = std::to_string(cut.size());
    EXPECT_NE(stopped.out.find(
                  "    line " + report +
                  ": a double give-back, as the C library's report on this line "
                  "says: line " +
                  std::to_string(cut.size() - 1) +
                  " gives back Z1 or T1, one of them given back twice, once where no line shows it, before it or "
                  "after it\n"),
              std::string::npos)
        << stopped.out;
    EXPECT_NE(stopped.out.find("  Ended: the transcript stops at line " + report), std::string::npos) << stopped.out;
    // Or at a later row's operator=, before its Array1: read as the rows
    // before it were.
    const auto assigned = std::find_if(second, plain.end(), [](const std::string& line) {
        return line.rfind("operator=", 0) == 0;
    });
    ASSERT_NE(assigned, plain.end());
    const ChildResult at_assignment = explain(join(Lines(plain.begin(), assigned + 1)), {"--summary"});
    EXPECT_EQ(at_assignment.status, 0) << at_assignment.err;
    EXPECT_NE(at_assignment.out.find("  Ended: the transcript stops at line " +
                                     std::to_string(assigned - plain.begin() + 1) + ": the run ended before"),
              std::string::npos)
        << at_assignment.out;
    // Rows of no Elements, whose temporaries no line shows, given back as
    // the grid is: the row's own block, wherever it lies.
    const ChildResult empty_rows =
        explain(join({"arr2 new   55d000001eb8", "operator=   this  :  55d000001eb8", "Array1",
                      "&arr2[i] Array1D()   55d000001eb8", "operator=   this  :  55d000001ec8", "Array1",
                      "&arr2[i] Array1D()   55d000001ec8", "Array2", "Array1", "Array1"}),
                {"--summary"});
    EXPECT_EQ(empty_rows.status, 0) << empty_rows.err;
    EXPECT_NE(empty_rows.out.find("    G0 55d000001eb8  block T0 (no line shows where)  no cell written\n"
                                  "    G1 55d000001ec8  block T1 (no line shows where)  no cell written\n"),
              std::string::npos)
        << empty_rows.out;
    EXPECT_NE(empty_rows.out.find("  Ended: normally: the grid and every block were given back"), std::string::npos)
        << empty_rows.out;
}

// Once the grid is filled, a row's copy shows where it lies only by its
// cells: where the rows' deep_copy was seen to keep the other row's
// pointer, a row assigned again then, from a temporary or from another
// row, with no cell line after it, holds a block no line shows, and the run
// is not read, rather than told holding the block its copy took. (The plain
// run of copy_shares_row_reassigned stops before, at glibc's report.)
TEST(Learners, ARowAssignedAgainWhereCopiesKeepThePointerIsNotRead)
{
    const struct {
        const char* program;
        const char* found;
    } cases[] = {
        {"copy_shares_temporary", "[1] arr1 new "},
        {"copy_shares_temporary_requests", "[1] arr1 new "},
        {"copy_shares_row_reassigned_requests", "operator=   this  :  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const ChildResult read = explain(run_program({learner(c.program)}, Stdout::with_stderr).out);
        EXPECT_EQ(read.status, 1) << read.out;
        EXPECT_NE(read.err.find(std::string(": expected the value of cell (1, 1), \"1\", found \"") + c.found),
                  std::string::npos)
            << read.err;
    }
}

// Every learner's run with the requests library, as its records tell it:
// each request names the block the line that shows it takes, and each
// give-back names the request that took the storage it gives back.
TEST(Learners, EachRequestAndGiveBackNamesItsOwnBlock)
{
    std::istringstream names(GRID_LEARNER_NAMES);
    static const std::regex request_line(
        R"re("text":"grid_lab: request ([0-9]+): [0-9]+ bytes at ([0-9a-f]+)".*"block":"([A-Z][0-9]*)")re");
    static const std::regex give_back_line(R"re("text":"grid_lab: give back ([0-9a-f]+)".*"request":([0-9]+))re");
    static const std::regex taken(
        R"re(\{"block":"([A-Z][0-9]*)","address":"[0-9a-f]+","bytes":[0-9]+(,"line":[0-9]+)?,"request":([0-9]+))re");
    std::size_t read = 0;
    for (std::string name; names >> name;) {
        SCOPED_TRACE(name);
        const ChildResult json =
            explain(run_program({learner(name + "_requests")}, Stdout::with_stderr).out, {"--json"});
        if (json.status == 1) {
            continue; // beyond the reading: told apart by the tests above
        }
        ++read;
        std::map<std::string, std::string> named; // request -> the block its line names
        std::map<std::string, std::string> shown; // request -> the block a program line takes with it
        std::map<std::string, std::string> at;    // address -> the latest request there
        std::istringstream records(json.out);
        for (std::string record; std::getline(records, record);) {
            std::smatch m;
            if (std::regex_search(record, m, request_line)) {
                named[m[1]] = m[3];
                at[m[2]] = m[1];
            } else if (std::regex_search(record, m, give_back_line)) {
                EXPECT_EQ(m[2].str(), at[m[1]]) << record;
            }
            for (auto it = std::sregex_iterator(record.begin(), record.end(), taken); it != std::sregex_iterator();
                 ++it) {
                shown[(*it)[3]] = (*it)[1];
            }
        }
        for (const auto& [request, block] : named) {
            if (shown.count(request) != 0) {
                EXPECT_EQ(block, shown[request]) << "request " << request;
            }
        }
    }
    EXPECT_GT(read, 20U);
}

// Without the library's lines, an operator= that keeps its parameter's
// pointer writes what a swap writes: the first cell line, which shows the
// row's block, leaves the shallow copy open, and counts no fault.
TEST(Learners, AKeptPointerOnlyTheLibraryShowsIsAPossibleShallowCopy)
{
    const std::string run = run_program({learner("swap_silent_kept_pointer")}, Stdout::with_stderr).out;
    const ChildResult json = explain(run, {"--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    ASSERT_FALSE(json.out_lines().empty());
    const std::string summary = json.out_lines().back();
    EXPECT_EQ(fault_kinds(summary, "faults"), std::vector<std::string>{}) << summary;
    EXPECT_EQ(fault_kinds(summary, "possible_faults"), std::vector<std::string>{"shallow_copy"}) << summary;
    const Lines text = explain(run).out_lines();
    ASSERT_GE(text.size(), 8U);
    EXPECT_NE(text[7].find("possible fault: a shallow copy, if operator= (line 4) kept its by-value parameter's "
                           "pointer, with no swap: the parameter's Array1 (line 5) then gave back E0"),
              std::string::npos)
        << text[7];
    // In a grid of three rows, each next row's block, shown at its first
    // cell, lies where the row before's did: only that row's parameter can
    // have given it back, which proves the shallow copy; the last row's
    // stays open. glibc aborts at the second give-back of its block.
    const ChildResult rows =
        explain(run_program({learner("swap_silent_kept_rows")}, Stdout::with_stderr).out, {"--json"});
    EXPECT_EQ(rows.status, 3) << rows.err;
    ASSERT_FALSE(rows.out_lines().empty());
    const std::string read = rows.out_lines().back();
    EXPECT_EQ(fault_kinds(read, "faults"),
              (std::vector<std::string>{"shallow_copy", "shallow_copy", "double_give_back"}))
        << read;
    EXPECT_EQ(fault_kinds(read, "possible_faults"), (std::vector<std::string>{"shallow_copy", "not_the_start"}))
        << read;
    EXPECT_NE(rows.err.find(": fault: a shallow copy: operator= (line 4) kept its by-value parameter's pointer, with "
                            "no swap: the parameter's Array1 (line 5) gave back E0, the block row 0 took from it, as "
                            "this line proves, taking a block where it lay\n"),
              std::string::npos)
        << rows.err;
}

// A learner who prints the addresses with %p writes each one with a 0x
// prefix: no line is of its form, and the first one is told what differs.
TEST(Learners, AnAddressWrittenWithPercentPIsToldWhatDiffers)
{
    const ChildResult run = run_program({learner("percent_p")}, Stdout::with_stderr);
    EXPECT_TRUE(run.exited);
    ASSERT_EQ(run.out.rfind("arr2 new   0x", 0), 0U) << run.out;
    const ChildResult text = explain(run.out);
    EXPECT_EQ(text.status, 1);
    EXPECT_TRUE(text.out.empty()) << text.out;
    EXPECT_EQ(text.err.rfind("grid_explain: line 1: the address has a 0x prefix; the form writes it as %x does, "
                             "without one; expected the grid's block of rows",
                             0),
              0U)
        << text.err;
    // With the library's lines first, the first line of the program's own is
    // told the same difference.
    const ChildResult linked = explain(run_program({learner("percent_p") + "_requests"}, Stdout::with_stderr).out);
    EXPECT_EQ(linked.status, 1);
    EXPECT_NE(linked.err.find(": the address has a 0x prefix; the form writes it as %x does, without one; expected a "
                              "line that shows the block of request 1, found \"arr2 new   0x"),
              std::string::npos)
        << linked.err;
}

} // namespace
