/*
 * Checks an amount's range, then splits it and renders title and counts as text for display.
 */
#include "split/amount_split.h"

namespace split {

std::string CountText(std::int32_t count) {
    return std::to_string(count);
}

std::string TitleText(Amount amount) {
    return std::string(ProgramTitle).append(TitleNumberWord) + CountText(amount);
}

SplitOutcome SplitCommand(std::optional<Amount> amount) {
    SplitOutcome outcome;
    // The empty test comes first, since dereferencing an empty optional is undefined.
    if (!amount || !IsAcceptedAmount(*amount)) {
        outcome.Message = RejectionMessage;
        return outcome;
    }
    outcome.Accepted = true;
    outcome.Title = TitleText(*amount);
    outcome.Result = SplitAmount(*amount);
    // Unused denominations still get "0"; 5003 gives "1" in rows 0, 9 and 10.
    for (std::size_t row = 0; row < DenominationCount; ++row) {
        outcome.CountTexts[row] = CountText(outcome.Result.Counts[row]);
    }
    return outcome;
}

} // namespace split
