// SPDX-License-Identifier: MIT
// The requests library as a program that only links it sees it: its lines
// on standard error, its quarantine, its refusals, the request it fails and
// its word at exit.
#include "child_process.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Standard error with each address named A, B, ... by its first appearance.
std::string named(const std::string& err)
{
    // The lookahead wants a colon or a line's end right after the digits and leaves it out of the
    // match. Without it "given back before" would lose its "bef", which are hex digits too; with
    // it the "o" that follows rules the word out. "held at the end" is no match either, since "t"
    // is no hex digit.
    static const std::regex address("(at |back )([0-9a-f]+)(?=[:\n])");
    std::map<std::string, char> names;
    std::string out;
    // Marks the end of what has been copied so far. It and the matches point into err itself,
    // which must stay unchanged until the return.
    auto last = err.cbegin();
    for (auto it = std::sregex_iterator(err.begin(), err.end(), address); it != std::sregex_iterator(); ++it) {
        const std::smatch& found = *it;
        // The letter is worked out before the insertion, so the first address gets 'A' + 0 and the
        // second 'A' + 1. For an address met before, emplace inserts nothing and gives back the
        // entry with its old letter. Past 26 addresses the names would run on beyond 'Z'.
        const auto name = names.emplace(found[2].str(), static_cast<char>('A' + names.size())).first->second;
        // Copies up to the second group, not to the start of the match, so the "at " or "back "
        // before the address is kept.
        out.append(last, found[2].first).push_back(name);
        last = found[2].second;
    }
    // The tail after the last address; with no address at all this is the whole of err.
    return out.append(last, err.cend());
}

// Runs the probe program with steps as its arguments. They come in pairs, a word and its number,
// and a step without a number has to be given one, as in "finish", "0".
ChildResult probe(const std::vector<std::string>& steps, const Environment& environment = {})
{
    std::vector<std::string> argv = {GRID_REQUESTS_PROBE};
    argv.insert(argv.end(), steps.begin(), steps.end());
    return run_program(argv, Stdout::pipe, "/dev/null", environment);
}

// Compares the whole of both streams, so a missing, extra or misplaced line fails the case.
// Letters also check identity: the same letter means the same address, another letter a different
// one. If the second block of "a block given back is not reused" came at the first one's address,
// it would be named A where B is expected.
TEST(Requests, EachRequestAndGiveBackIsToldAndBadGiveBacksAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        Environment environment;
        std::string out;
        std::string err; // addresses named
    };
    // Sizes are in bytes and take an int of 4, so "take 3" is told as 12. Requests count from 1
    // but the probe's blocks from 0, and a failed take still fills a place, with a null pointer,
    // so later numbers for "give" don't shift.
    const std::vector<Case> cases = {
        {"a block taken and given back",
         {"take", "3", "give", "0"},
         {},
         "",
         "grid_lab: request 1: 12 bytes at A\ngrid_lab: give back A\n"},
        {"a block given back twice: the second is refused, and the run goes on",
         {"take", "2", "give", "0", "give", "0", "take", "1"},
         {},
         "",
         "grid_lab: request 1: 8 bytes at A\ngrid_lab: give back A\ngrid_lab: give back A: given back before\n"
         "grid_lab: request 2: 4 bytes at B\ngrid_lab: still held at the end: request 2, 4 bytes at B\n"},
        {"delete for what new[] took: refused, and the block stays held",
         {"take", "2", "delete", "0"},
         {},
         "",
         "grid_lab: request 1: 8 bytes at A\ngrid_lab: give back A: by delete, but request 1 took it with new[]\n"
         "grid_lab: still held at the end: request 1, 8 bytes at A\n"},
        {"storage no request took: refused, and the run goes on",
         {"take", "1", "give-stray", "0", "give", "0"},
         {},
         "",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: give back B: no request took it\ngrid_lab: give back A\n"},
        // A block taken before the program starts the account itself stays
        // its owner's: the run's end frees only the run's own.
        {"a run the program starts and finishes itself",
         {"take", "3", "start", "1", "take", "1", "give", "1", "take", "2", "finish", "0", "give", "0"},
         {},
         "",
         "grid_lab: request 1: 12 bytes at A\ngrid_lab: request 1: 4 bytes at B\ngrid_lab: give back B\n"
         "grid_lab: request 2: 8 bytes at C\ngrid_lab: still held at the end: request 2, 8 bytes at C\n"
         "grid_lab: give back A\n"},
        // Quarantined, the first block is never handed out again.
        {"a block given back is not reused",
         {"take", "2", "give", "0", "take", "2", "give", "1"},
         {},
         "",
         "grid_lab: request 1: 8 bytes at A\ngrid_lab: give back A\ngrid_lab: request 2: 8 bytes at B\n"
         "grid_lab: give back B\n"},
        {"the blocks still held at exit, by their requests",
         {"take", "1", "take", "1", "take", "1", "give", "1"},
         {},
         "",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: request 2: 4 bytes at B\ngrid_lab: request 3: 4 bytes at C\n"
         "grid_lab: give back B\ngrid_lab: still held at the end: request 1, 4 bytes at A\n"
         "grid_lab: still held at the end: request 3, 4 bytes at C\n"},
        {"GRID_FAIL_REQUEST fails that request alone",
         {"take", "1", "take", "1", "give", "0"},
         {{"GRID_FAIL_REQUEST", std::string("2")}},
         "bad_alloc\n",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: request 2: 4 bytes: fails\ngrid_lab: give back A\n"},
        // The new-handler runs as the standard says, also for the request
        // GRID_FAIL_REQUEST fails; only the request's outcome is told.
        {"a new-handler that returns: the request is tried again",
         {"handler", "0", "take", "1", "give", "0"},
         {{"GRID_FAIL_REQUEST", std::string("1")}},
         "handler\n",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: give back A\n"},
        {"a new-handler that throws: the request fails",
         {"handler", "1", "take", "1", "nothrow", "1"},
         {{"GRID_FAIL_REQUEST", std::string("1")}},
         "handler\nbad_alloc\n",
         "grid_lab: request 1: 4 bytes: fails\ngrid_lab: request 2: 4 bytes at A\n"
         "grid_lab: still held at the end: request 2, 4 bytes at A\n"},
        {"the nothrow form fails with a null pointer",
         {"nothrow", "2"},
         {{"GRID_FAIL_REQUEST", std::string("1")}},
         "null\n",
         "grid_lab: request 1: 8 bytes: fails\n"},
        {"a request to fail that never comes is told at exit",
         {"take", "1", "give", "0"},
         {{"GRID_FAIL_REQUEST", std::string("9")}},
         "",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: give back A\ngrid_lab: no request failed: the run made 1 "
         "requests\n"},
        {"an empty GRID_FAIL_REQUEST fails none",
         {"take", "1", "give", "0"},
         {{"GRID_FAIL_REQUEST", std::string()}},
         "",
         "grid_lab: request 1: 4 bytes at A\ngrid_lab: give back A\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult run = probe(c.steps, c.environment);
        EXPECT_TRUE(run.exited);
        // Refused give-backs, failed requests and blocks still held leave the exit status at 0.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(named(run.err), c.err);
    }
}

// A give-back from inside a block is refused and told by the block's
// request and how far into it; the block stays held.
TEST(Requests, AGiveBackInsideABlockIsRefused)
{
    const ChildResult run = probe({"take", "4", "give-inside", "0"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    std::smatch found;
    // Matched against the raw text, since letters would lose the distance between the addresses.
    // It is an ASSERT because the groups read below exist only after a match.
    ASSERT_TRUE(std::regex_match(run.err, found,
                                 std::regex("grid_lab: request 1: 16 bytes at ([0-9a-f]+)\n"
                                            "grid_lab: give back ([0-9a-f]+): not the start of any request "
                                            "\\(4 bytes into request 1\\)\n"
                                            "grid_lab: still held at the end: request 1, 16 bytes at ([0-9a-f]+)\n")))
        << run.err;
    // One int past the start: a block at 1000 is given back at 1004, in hex.
    EXPECT_EQ(std::stoull(found[2], nullptr, 16), std::stoull(found[1], nullptr, 16) + 4);
    EXPECT_EQ(found[3], found[1]);
}

TEST(Requests, AGridFailRequestThatIsNoNumberEndsTheProgramAtItsFirstRequest)
{
    // No digits, below the first request, negative, digits with a tail, and too large for 64 bits.
    // The empty value isn't here because the cases above expect it to fail no request. Each
    // literal becomes a std::string, which the + in the expected message needs.
    for (const std::string value : {"x", "0", "-1", "2x", "99999999999999999999999"}) {
        SCOPED_TRACE(value);
        const ChildResult run = probe({"take", "1"}, {{"GRID_FAIL_REQUEST", value}});
        EXPECT_TRUE(run.exited);
        // The probe also returns 2 for an unknown step, so it is the message below that tells the
        // two apart.
        EXPECT_EQ(run.status, 2);
        // No "bad_alloc" here: the program ends instead of the request failing.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "grid_requests: GRID_FAIL_REQUEST=" + value + " is not the number of a request (1, 2, ...)\n");
    }
}

} // namespace
