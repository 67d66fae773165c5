// Fuzzes the whole path of a click: the field's bytes, read as an integer,
// given to the split command the way the main window does it, and the
// outcome. Every property that fails aborts, so libFuzzer reports it.
#include "fewest_pieces.h"
#include "int_text_reading.h"
#include "program_texts.h"

#include "platform/int_text.h"
#include "split/amount_split.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// What the main window hands to the split command for the text it read.
std::optional<split::Amount> WindowAmount(const platform::IntText& read) {
    if (read.Status == platform::IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    return read.Status == platform::IntTextStatus::Number ? read.Value : 0;
}

void CheckReading(std::string_view text, const platform::IntText& read) {
    Require(read == reference::ReadIntText(text), "TextToInt agrees with from_chars");
    Require(read.Status == platform::IntTextStatus::Number || read.Value == 0,
            "a text that is no number carries the value 0");
    Require(platform::SteppedText(text, 1) == reference::SteppedText(text, 1), "a step up adds 1");
    Require(platform::SteppedText(text, -1) == reference::SteppedText(text, -1),
            "a step down takes 1");
}

void CheckAccepted(split::Amount amount, const split::SplitOutcome& outcome) {
    Require(outcome.Message.empty(), "an accepted outcome carries no message");
    Require(outcome.Title == std::string(reference::TitlePrefix) + std::to_string(amount),
            "the title is the prefix and the amount");
    Require(outcome.Result.Remaining == 0, "nothing remains");
    std::int64_t total = 0;
    for (std::size_t row = 0; row < reference::Crowns.size(); ++row) {
        const std::int32_t count = outcome.Result.Counts[row];
        Require(count >= 0, "counts are not negative");
        Require(outcome.CountTexts[row] == std::to_string(count), "count texts are decimal");
        total += std::int64_t{count} * reference::Crowns[row];
    }
    Require(total == amount, "the counts add back to the amount");
    // Largest first is the fewest pieces for this table (tst_greedy_optimal).
    Require(outcome.Result.Counts == reference::LargestFirst(amount),
            "the split takes the largest denomination first");
}

void CheckOutcome(const std::optional<split::Amount>& amount, const split::SplitOutcome& outcome) {
    const bool inRange = amount && *amount >= 0 && *amount <= reference::MaxAmount;
    Require(outcome.Accepted == inRange, "exactly the amounts 0 to 1000000000 are accepted");
    if (outcome.Accepted) {
        CheckAccepted(*amount, outcome);
        return;
    }
    Require(outcome.Message == reference::RejectionMessage, "a rejection carries the message");
    Require(outcome.Title.empty(), "a rejection carries no title");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::IntText read = platform::TextToInt(text);
    CheckReading(text, read);
    const std::optional<split::Amount> amount = WindowAmount(read);
    CheckOutcome(amount, split::SplitCommand(amount));
    return 0;
}
