// Nanoseconds per call of the split and of the text conversion.
#include "platform/int_text.h"
#include "split/amount_split.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Amounts spread over the accepted range, so that no branch is always taken.
std::vector<split::Amount> sampleAmounts() {
    std::vector<split::Amount> amounts(4096);
    std::uint32_t state = 12345;
    for (auto& amount : amounts) {
        // The unsigned product and sum wrap modulo 2^32 and the seed is fixed, so each run and
        // each benchmark sees the same sequence. The remainder keeps amounts within 0 to
        // MaxAmount, both ends included.
        state = state * 1664525U + 1013904223U;
        amount = static_cast<split::Amount>(state % (split::MaxAmount + 1U));
    }
    return amounts;
}

// Takes as many of each denomination as fit, row by row, dividing in floating point and
// truncating. What one row leaves is what the next divides, so the order of Denominations decides
// the result.
split::TSplitResult floatingSplit(split::Amount amount) {
    split::TSplitResult result;
    result.Remaining = amount;
    for (std::size_t row = 0; row < split::DenominationCount; ++row) {
        const float value = static_cast<float>(split::Denominations[row]);
        result.Counts[row] =
            static_cast<std::int32_t>(std::trunc(static_cast<double>(result.Remaining) / value));
        result.Remaining -= result.Counts[row] * split::Denominations[row];
    }
    return result;
}

template <typename Split> void runSplit(benchmark::State& state, Split split) {
    const std::vector<split::Amount> amounts = sampleAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        // The size is 4096, a power of two, so the mask wraps the index without a division: after
        // 4095 comes 4096 & 4095 = 0. DoNotOptimize keeps the unused result from being optimized
        // away.
        benchmark::DoNotOptimize(split(amounts[i++ & (amounts.size() - 1)]));
    }
}

void BM_SplitAmount(benchmark::State& state) {
    runSplit(state, [](split::Amount amount) { return split::SplitAmount(amount); });
}
void BM_SplitAmountFloatingReference(benchmark::State& state) {
    runSplit(state, floatingSplit);
}
void BM_SplitCommand(benchmark::State& state) {
    runSplit(state, [](split::Amount amount) { return split::splitCommand(amount); });
}

void BM_TextToInt(benchmark::State& state) {
    // Built before the loop, so that only the conversion is timed.
    std::vector<std::string> texts;
    for (const split::Amount amount : sampleAmounts()) {
        texts.push_back(std::to_string(amount));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::textToInt(texts[i++ & (texts.size() - 1)]));
    }
}

} // namespace

BENCHMARK(BM_SplitAmount);
BENCHMARK(BM_SplitAmountFloatingReference);
BENCHMARK(BM_SplitCommand);
BENCHMARK(BM_TextToInt);
BENCHMARK_MAIN();
