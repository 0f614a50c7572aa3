// Feeds arbitrary data files to the correction pass, read from memory and written to
// memory, as the browser runs it. The first byte holds flags (bit 0: statistics,
// bit 1: the factors table); the rest is the file. Besides crashes and sanitizer
// reports, a finding is any broken promise of the pass: a corrected copy of another
// size than its input, a factors table without its line per corrected record, or a
// second pass over the same bytes that ends otherwise than the first (nothing of
// one pass may reach the next).

#include <algorithm>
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

// Bytes in memory that arrive late: every read that `late` picks throws BytesPending
// the first time it is asked, as a browser's file does before its slice has come.
class LateSource final : public kalvenor::ByteSource {
  public:
    LateSource(const std::vector<std::uint8_t>& bytes, std::uint32_t late)
        : memory_(bytes), late_(late) {}
    std::uint64_t size() const override { return memory_.size(); }
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override {
        const bool pends = ((late_ >> (reads_++ % 32)) & 1) != 0;
        if (pends && !pended_) {
            pended_ = true;
            --reads_;
            throw kalvenor::BytesPending{};
        }
        pended_ = false;
        memory_.read_exact(offset, destination, n);
    }

  private:
    kalvenor::MemorySource memory_;
    std::uint32_t late_;
    mutable std::uint32_t reads_ = 0;
    mutable bool pended_ = false;
};

// Runs the pass, going on each time its source has no bytes yet.
kalvenor::CorrectionOutcome run_to_end(kalvenor::CorrectionRun& run) {
    for (;;) {
        try {
            return run.run();
        } catch (const kalvenor::BytesPending&) {
        }
    }
}

// `late`: which reads arrive late (bit i: the reads i, i + 32, ...); 0 for none.
PassEnd run_pass(const std::vector<std::uint8_t>& input, bool statistics, bool factors,
                 std::uint32_t late = 0) {
    const LateSource source(input, late);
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
        kalvenor::CorrectionRun run(source, open_outputs, matrix(), options, "input.bin");
        const kalvenor::CorrectionOutcome outcome = run_to_end(run);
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
    // A pass whose bytes arrive late ends exactly as one that has them all at once.
    std::uint32_t late = 0xffffffffu;
    for (std::size_t i = 1; i < std::min<std::size_t>(size, 5); ++i)
        late = late * 31u + data[i];
    check(run_pass(input, statistics, factors, late) == first);
    check(run_pass(input, statistics, factors, 0xffffffffu) == first);
    return 0;
}
