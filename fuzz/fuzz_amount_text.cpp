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

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

// What the main window hands to the split command for the text it read.
std::optional<split::Amount> windowAmount(const platform::IntText& read) {
    if (read.status == platform::IntTextStatus::TooLarge) {
        return std::nullopt;
    }
    return read.status == platform::IntTextStatus::Number ? read.value : 0;
}

void checkReading(std::string_view text, const platform::IntText& read) {
    require(read == reference::readIntText(text), "textToInt agrees with from_chars");
    require(read.status == platform::IntTextStatus::Number || read.value == 0,
            "a text that is no number carries the value 0");
    require(platform::steppedText(text, 1) == reference::steppedText(text, 1), "a step up adds 1");
    require(platform::steppedText(text, -1) == reference::steppedText(text, -1),
            "a step down takes 1");
}

void checkAccepted(split::Amount amount, const split::SplitOutcome& outcome) {
    require(outcome.message.empty(), "an accepted outcome carries no message");
    require(outcome.title == std::string(reference::TitlePrefix) + std::to_string(amount),
            "the title is the prefix and the amount");
    require(outcome.result.Remaining == 0, "nothing remains");
    std::int64_t total = 0;
    for (std::size_t row = 0; row < reference::Crowns.size(); ++row) {
        const std::int32_t count = outcome.result.Counts[row];
        require(count >= 0, "counts are not negative");
        require(outcome.countTexts[row] == std::to_string(count), "count texts are decimal");
        total += std::int64_t{count} * reference::Crowns[row];
    }
    require(total == amount, "the counts add back to the amount");
    // Largest first is the fewest pieces for this table (tst_greedy_optimal).
    require(outcome.result.Counts == reference::largestFirst(amount),
            "the split takes the largest denomination first");
}

void checkOutcome(const std::optional<split::Amount>& amount, const split::SplitOutcome& outcome) {
    const bool inRange = amount && *amount >= 0 && *amount <= reference::MaxAmount;
    require(outcome.accepted == inRange, "exactly the amounts 0 to 1000000000 are accepted");
    if (outcome.accepted) {
        checkAccepted(*amount, outcome);
        return;
    }
    require(outcome.message == reference::RejectionMessage, "a rejection carries the message");
    require(outcome.title.empty(), "a rejection carries no title");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::IntText read = platform::textToInt(text);
    checkReading(text, read);
    const std::optional<split::Amount> amount = windowAmount(read);
    checkOutcome(amount, split::splitCommand(amount));
    return 0;
}
