#include "split/amount_split.h"

#include <charconv>

namespace split {

std::string CountText(std::int32_t count) {
    std::array<char, 16> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), count);
    (void)error; // 16 characters hold every 32-bit value
    return std::string(digits.data(), end);
}

std::string TitleText(Amount amount) {
    std::string title(TitlePrefix);
    title += CountText(amount);
    return title;
}

SplitOutcome SplitCommand(std::optional<Amount> amount) {
    SplitOutcome outcome;
    if (!amount || !IsAcceptedAmount(*amount)) {
        outcome.Message = RejectionMessage;
        return outcome;
    }
    outcome.Accepted = true;
    outcome.Title = TitleText(*amount);
    outcome.Result = SplitAmount(*amount);
    for (std::size_t row = 0; row < DenominationCount; ++row) {
        outcome.CountTexts[row] = CountText(outcome.Result.Counts[row]);
    }
    return outcome;
}

} // namespace split
