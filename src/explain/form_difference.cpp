// SPDX-License-Identifier: MIT
#include "form_difference.h"

#include "number_text.h"
#include "transcript_line.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using trace_forms::Form;

// A form taken apart: its fixed words as runs of blanks and words between
// them, and its fields.
struct Piece {
    enum class Kind { blanks, word, address, number, signed_number, failure, text };
    Kind kind = Kind::word;
    std::string_view text; // a word's letters; a run's blanks; for a text or a failure, the fixed words after it
};

// Splits fixed words into alternating pieces, so "a  b" gives the word "a", a run of two blanks
// and the word "b". Only the space counts as a blank here, and the pieces are views into the
// format, not copies.
void add_words(std::vector<Piece>& pieces, std::string_view words)
{
    while (!words.empty()) {
        const bool blanks = words.front() == ' ';
        // When the rest is all blanks or a single word, the search gives npos and substr takes
        // everything left, so each piece has at least one character and the loop ends.
        const std::string_view piece = words.substr(0, blanks ? words.find_first_not_of(' ') : words.find(' '));
        pieces.push_back({blanks ? Piece::Kind::blanks : Piece::Kind::word, piece});
        words.remove_prefix(piece.size());
    }
}

// The name decides first; the conversion only tells signed numbers from unsigned among the fields
// left over. The words in next are kept for a text or a failure, since their own characters don't
// show where they end.
Piece field(std::string_view name, char conversion, std::string_view next)
{
    if (name == "address" || name == "cell") {
        return {Piece::Kind::address, {}};
    }
    if (name == "failure") {
        return {Piece::Kind::failure, next};
    }
    if (name == "text") {
        return {Piece::Kind::text, next};
    }
    return {conversion == 'd' ? Piece::Kind::signed_number : Piece::Kind::number, {}};
}

std::vector<Piece> pieces_of(const Form& form)
{
    std::vector<Piece> pieces;
    const std::string_view format = form.format;
    std::string_view names = form.fields;
    std::size_t n = 0;
    // Each percent sign is taken as the start of a field, so a literal %% in a format would count
    // as two.
    for (std::size_t percent = format.find('%'); percent != std::string_view::npos;
         percent = format.find('%', percent + 1)) {
        // The words before the field go in first; n then moves on, so that field() gets the words
        // after it.
        add_words(pieces, trace_forms::fixed(format, n));
        ++n;
        const std::size_t name_end = names.find(' ');
        // The search passes over width and length characters, so "%lld" gives 'd'.
        pieces.push_back(field(names.substr(0, name_end), format[format.find_first_of("dsux", percent + 1)],
                               trace_forms::fixed(format, n)));
        // After the last name this leaves names empty rather than stepping past its end.
        names.remove_prefix(name_end == std::string_view::npos ? names.size() : name_end + 1);
    }
    add_words(pieces, trace_forms::fixed(format, n));
    return pieces;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_capital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// These tests compare plain ranges, so a byte outside ASCII is simply no match, even where char is
// signed and its value negative.
bool is_hex(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lowercase(char c)
{
    return is_capital(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_but_capitals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (lowercase(a[k]) != lowercase(b[k])) {
            return false;
        }
    }
    return true;
}

std::string counted(std::size_t count, const char* thing)
{
    return decimal(static_cast<std::int64_t>(count)) + " " + thing + (count == 1 ? "" : "s");
}

// A run of blanks and tabs in the line.
struct Run {
    std::size_t blanks = 0;
    std::size_t tabs = 0;
};

// The run as the message counts it.
std::string run_words(const Run& run)
{
    // No tabs and no blanks gives "no blank"; one tab and two blanks give "a tab and 2 blanks",
    // whichever came first in the line.
    if (run.tabs == 0) {
        return run.blanks == 0 ? std::string("no blank") : counted(run.blanks, "blank");
    }
    const std::string tabs = run.tabs == 1 ? std::string("a tab") : counted(run.tabs, "tab");
    return run.blanks == 0 ? tabs : tabs + " and " + counted(run.blanks, "blank");
}

// Walks the line along a form's pieces, keeping the first difference. Each
// step is false where the line is not the form at all.
class Walk {
public:
    explicit Walk(std::string_view line) : line_(line) {}

    // Another count is only a difference, never a mismatch, so this has no result to return. With
    // one blank wanted, two after "row" give: 2 blanks after "row" where the form has 1.
    void blanks(std::size_t wanted)
    {
        const std::size_t start = at_;
        const Run run = skip_run();
        if (run.tabs == 0 && run.blanks == wanted) {
            return;
        }
        const std::string where = start == 0 ? "at the start of the line" : "after " + word_before(start);
        // The unit is left out when the line has blanks too, as the message has already named it;
        // after a tab it must be said, as in "1 blank".
        const std::string has = wanted == 0     ? std::string("none")
                                : run.tabs == 0 ? decimal(static_cast<std::int64_t>(wanted))
                                                : counted(wanted, "blank");
        differs(run_words(run) + " " + where + " where the form has " + has);
    }

    bool word(std::string_view word)
    {
        // Near the end of the line substr gives fewer characters than asked for, and the size
        // check in same_but_capitals() then turns the word down.
        const std::string_view found = line_.substr(at_, word.size());
        if (!same_but_capitals(found, word)) {
            return false;
        }
        if (found != word) {
            differs("\"" + std::string(found) + "\" where the form writes \"" + std::string(word) + "\"");
        }
        at_ += word.size();
        return true;
    }

    bool address()
    {
        // A hex digit must follow the x. In "0x" alone, the 0 is read as the whole address and the
        // x is left for the next piece to refuse.
        const bool prefix =
            at_ + 2 < line_.size() && line_[at_] == '0' && lowercase(line_[at_ + 1]) == 'x' && is_hex(line_[at_ + 2]);
        if (prefix) {
            at_ += 2;
        }
        const std::size_t first = at_;
        bool capitals = false;
        for (; at_ < line_.size() && is_hex(line_[at_]); ++at_) {
            capitals = capitals || is_capital(line_[at_]);
        }
        const std::size_t zeros = leading_zeros(first);
        // Leading zeros don't count against the longest address, so one padded with zeros is still
        // recognised and reported as such.
        if (at_ == first || at_ - first - zeros > longest_hex) {
            return false;
        }
        // differs() keeps only the first message, so the order here ranks them: for "0x00AB" the
        // prefix is reported, not the zeros or the capitals.
        if (prefix) {
            differs("the address has a 0x prefix; the form writes it as %x does, without one");
        }
        if (zeros > 0) {
            differs("the address has leading zeros; the form writes none");
        }
        if (capitals) {
            differs("the address has capital letters; the form writes it in lowercase, as %x does");
        }
        return true;
    }

    bool number(bool may_be_negative)
    {
        if (may_be_negative && at_ < line_.size() && line_[at_] == '-') {
            ++at_;
        }
        const std::size_t first = at_;
        while (at_ < line_.size() && is_digit(line_[at_])) {
            ++at_;
        }
        // A lone minus sign has no digits and fails here. Zeros in front do count towards the
        // longest number, unlike in address().
        if (at_ == first || at_ - first > longest_decimal) {
            return false;
        }
        if (leading_zeros(first) > 0) {
            differs("the number has leading zeros; the form writes none");
        }
        return true;
    }

    // Text up to the form's next fixed words, as the recogniser reads it;
    // a build's failure ends before any blanks at the end of the line.
    bool text(std::string_view next, bool failure)
    {
        const std::string_view rest = line_.substr(at_);
        // If next isn't found, substr takes the whole rest, and the equal sizes below show that
        // the form's words are missing.
        std::string_view text = rest.substr(0, next.empty() ? rest.size() : rest.find(next));
        if (!next.empty() && text.size() == rest.size()) {
            return false;
        }
        if (failure) {
            // Blanks cut off here stay in the line for end() to report. A text of nothing but
            // blanks becomes empty, as npos + 1 is 0.
            text = text.substr(0, text.find_last_not_of(" \t") + 1);
            if (!is_build_failure(text)) {
                return false;
            }
        }
        at_ += text.size();
        return true;
    }

    // Where the form ends, the line may only have blanks left.
    bool end()
    {
        const std::size_t start = at_;
        const Run run = skip_run();
        if (at_ != line_.size()) {
            return false;
        }
        if (start != at_) {
            const bool one_blank = run.blanks == 1 && run.tabs == 0;
            differs((one_blank ? std::string("a blank") : run_words(run)) + " at the end of the line, after " +
                    word_before(start) + "; the form ends there");
        }
        return true;
    }

    [[nodiscard]] const std::string& difference() const
    {
        return first_;
    }

private:
    // Later differences are dropped. An empty first_ means none so far, so a message must never be
    // empty.
    void differs(std::string words)
    {
        if (first_.empty()) {
            first_ = std::move(words);
        }
    }

    Run skip_run()
    {
        Run run;
        for (; at_ < line_.size() && is_blank(line_[at_]); ++at_) {
            ++(line_[at_] == '\t' ? run.tabs : run.blanks);
        }
        return run;
    }

    // The zeros in front of the digits from first to here, short of the last digit.
    [[nodiscard]] std::size_t leading_zeros(std::size_t first) const
    {
        std::size_t zeros = 0;
        // The last digit is never counted, so "0" has no leading zeros, "000" has two and "007"
        // has two.
        while (first + zeros + 1 < at_ && line_[first + zeros] == '0') {
            ++zeros;
        }
        return zeros;
    }

    // The line's word in front of a run, quoted: back to the blank before
    // it, and no longer than a message needs.
    [[nodiscard]] std::string word_before(std::size_t run) const
    {
        constexpr std::size_t longest = 40;
        // At the start of the line run - 1 would wrap around, so that case is taken out first.
        const std::size_t blank = run == 0 ? std::string_view::npos : line_.find_last_of(" \t", run - 1);
        std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
        std::string quoted = "\"";
        // A longer word keeps its last 40 characters, those next to the run, with "..." in front.
        if (run - start > longest) {
            start = run - longest;
            quoted += "...";
        }
        for (const char c : line_.substr(start, run - start)) {
            if (c >= ' ' && c <= '~') {
                quoted += c;
            } else {
                // Other bytes are written as hex, so the message stays printable whatever the line
                // holds.
                quoted += "\\x" + hex_byte(static_cast<unsigned char>(c));
            }
        }
        return quoted + "\"";
    }

    std::string_view line_;
    // Never beyond the end of line_, which is what lets substr(at_) be called without a check.
    std::size_t at_ = 0;
    std::string first_;
};

bool step(Walk& walk, const Piece& piece)
{
    switch (piece.kind) {
    case Piece::Kind::blanks:
        walk.blanks(piece.text.size());
        return true;
    case Piece::Kind::word:
        return walk.word(piece.text);
    case Piece::Kind::address:
        return walk.address();
    case Piece::Kind::number:
        return walk.number(false);
    case Piece::Kind::signed_number:
        return walk.number(true);
    case Piece::Kind::failure:
        return walk.text(piece.text, true);
    case Piece::Kind::text:
        return walk.text(piece.text, false);
    }
    return false;
}

} // namespace

std::string difference_from(std::string_view line, const Form& form)
{
    const std::vector<Piece> pieces = pieces_of(form);
    Walk walk(line);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        // Blanks where the form has none, between two of its pieces; a
        // text's own blanks are its own.
        const bool joined = k == 0 || pieces[k - 1].kind != Piece::Kind::blanks;
        if (piece.kind != Piece::Kind::blanks && piece.kind != Piece::Kind::text &&
            piece.kind != Piece::Kind::failure && joined) {
            walk.blanks(0);
        }
        // A difference already noted is dropped here, since the line turned out not to be this
        // form.
        if (!step(walk, piece)) {
            return {};
        }
    }
    // end() must run before difference() is read, as it may itself note blanks at the end.
    return walk.end() ? walk.difference() : std::string();
}

std::string form_difference(std::string_view line)
{
    // An empty result means either an exact match or no match, so the search just goes on to the
    // next form.
    for (const Form& form : trace_forms::forms) {
        std::string difference = difference_from(line, form);
        if (!difference.empty()) {
            return difference;
        }
    }
    return {};
}
