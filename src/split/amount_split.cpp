/*
 * Turns an entered amount into ready-made texts for the window, or into a rejection message alone.
 */
#include "split/amount_split.h"

namespace split {

std::string countText(std::int32_t count) {
    return std::to_string(count);
}

std::string titleText(Amount amount) {
    return std::string(ProgramTitle).append(TitleNumberWord) + countText(amount);
}

SplitOutcome splitCommand(std::optional<Amount> amount) {
    SplitOutcome outcome;
    // Emptiness is tested first, because dereferencing an empty optional is undefined.
    if (!amount || !isAcceptedAmount(*amount)) {
        outcome.message = RejectionMessage;
        return outcome;
    }
    outcome.accepted = true;
    outcome.title = titleText(*amount);
    outcome.result = SplitAmount(*amount);
    // Unused denominations get "0", not an empty text: 7 gives "1" for 5 and for 2.
    for (std::size_t row = 0; row < DenominationCount; ++row) {
        outcome.countTexts[row] = countText(outcome.result.Counts[row]);
    }
    return outcome;
}

} // namespace split
