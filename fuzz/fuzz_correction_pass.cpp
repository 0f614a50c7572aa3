// Feeds arbitrary data files to the correction pass, read from memory and written to
// memory, as the browser runs it. The first byte holds flags (bit 0: statistics,
// bit 1: the factors table); the rest is the file. Besides crashes and sanitizer
// reports, a finding is any broken promise of the pass: a corrected copy of another
// size than its input, a factors table without its line per corrected record, or a
// second pass over the same bytes that ends otherwise than the first (nothing of
// one pass may reach the next).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "binfile/correction_pass.hpp"
#include "runtime/run_error.hpp"

namespace {

const kalvenor::CorrectionMatrix& matrix() {
    static const kalvenor::CorrectionMatrix m = [] {
        kalvenor::CorrectionMatrix cells{};
        for (int r = 0; r < kalvenor::kMatrixSize; ++r) {
            for (int c = 0; c < kalvenor::kMatrixSize; ++c)
                cells[r][c] = 0.9 + 0.001 * ((r * 7 + c) % 200);
        }
        return cells;
    }();
    return m;
}

void check(bool promise) {
    if (!promise) std::abort();
}

// What one pass gave: its end, its outputs and its texts.
struct PassEnd {
    std::string error;  // a run-time error's message, or empty
    kalvenor::CorrectionOutcome::Kind kind = kalvenor::CorrectionOutcome::Kind::Corrected;
    std::vector<std::uint8_t> corrected;
    std::string factors;
    std::string report;

    bool operator==(const PassEnd&) const = default;
};

PassEnd run_pass(const std::vector<std::uint8_t>& input, bool statistics, bool factors) {
    const kalvenor::MemorySource source(input);
    kalvenor::MemorySink sink;
    PassEnd end;
    kalvenor::CorrectionOptions options;
    options.statistics = statistics;
    const auto open_outputs = [&](kalvenor::BinRecordLayout) {
        kalvenor::PassOutputs outputs{.corrected = &sink};
        if (factors) outputs.factors = [&](std::string_view chunk) { end.factors += chunk; };
        return outputs;
    };
    try {
        const kalvenor::CorrectionOutcome outcome =
            kalvenor::correct_records(source, open_outputs, matrix(), options, "input.bin");
        end.kind = outcome.kind;
        end.report = outcome.report;
        if (outcome.kind == kalvenor::CorrectionOutcome::Kind::Corrected) {
            check(sink.bytes.size() == input.size());
            if (factors) {
                std::uint64_t lines = 0;
                for (const char c : end.factors)
                    lines += c == '\n' ? 1 : 0;
                check(lines == outcome.counts.corrected + 1);
            }
        }
    } catch (const kalvenor::RunError& e) {
        end.error = e.what();
    }
    end.corrected = std::move(sink.bytes);
    return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> input(data + 1, data + size);
    const bool statistics = (data[0] & 1) != 0;
    const bool factors = (data[0] & 2) != 0;
    const PassEnd first = run_pass(input, statistics, factors);
    check(run_pass(input, statistics, factors) == first);
    return 0;
}
