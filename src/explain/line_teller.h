// SPDX-License-Identifier: MIT
#ifndef GRID_EXPLAIN_LINE_TELLER_H
#define GRID_EXPLAIN_LINE_TELLER_H

#include "grid_event.h"
#include "narrator.h"
#include "ownership.h"
#include "short_text.h"

#include <cstdint>
#include <string_view>

// Hands each line to the view once the stages have made their event of it:
// its explanation, by the narrator, only when the view tells lines.
class LineTeller {
public:
    LineTeller(View& view, Ownership& ownership)
        : view_(view), ownership_(ownership), told_(view.wants_lines()), facts_(told_ && view.wants_facts())
    {
    }

    // The line being told: what the stages found it did.
    GridEvent& event()
    {
        return event_;
    }
    // Starts the event of a line of this kind; its row and Element, where it has them.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then the Element, as a cell names them
    GridEvent& begin(Fact kind, std::int64_t row = -1, std::int64_t element = -1)
    {
        LineFacts& facts = event_.record.facts;
        facts.kind = kind;
        facts.row = row;
        facts.element = element;
        return event_;
    }
    // The facts only a few lines prove, for the line being made.
    RareFacts& rare()
    {
        event_.record.has_rare = true;
        return event_.record.rare;
    }
    // Whether the view wants the facts a line proves beyond its kind, row and Element.
    [[nodiscard]] bool wants_facts() const
    {
        return facts_;
    }

    // Tells line `number`, whose text is `text`, then clears the event for the next.
    void tell(std::int64_t number, std::string_view text);

    [[nodiscard]] std::int64_t last_line() const
    {
        return last_line_;
    }
    // The line of the last failed request told, for a view that wants the
    // facts; 0 while none.
    [[nodiscard]] std::int64_t failed_request_line() const
    {
        return failed_request_line_;
    }
    // Row i comes to hold `block` (or none) of `length` Elements on this
    // line, or since line `since`; kept only for a view that wants the facts.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the row, then its length, as the record names them
    void holds(std::int64_t row, const BlockName* block, std::int64_t length, std::int64_t since = 0)
    {
        if (facts_) {
            event_.record.holds.push_back(
                RowHold{row, block != nullptr, block != nullptr ? *block : BlockName{}, length, since});
        }
    }

private:
    View& view_;
    Ownership& ownership_;
    bool told_;
    bool facts_;
    GridEvent event_;
    ShortText explanation_;
    Narrator narrator_{explanation_};

    std::int64_t last_line_ = 0;
    std::int64_t failed_request_line_ = 0;
};

#endif
