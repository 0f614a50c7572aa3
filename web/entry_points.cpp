// The WebAssembly core's entry points, called by web/core_api.js. Each takes plain
// numbers and asks JavaScript for the rest of its inputs (web/js_bridge.hpp). Each
// hands one result over and answers 0, or answers 1 when not even that was possible
// (memory ran out while the result was being written). Nothing is ever thrown out
// of them: every error, a caller's function that threw included, ends as a result.

#include <emscripten.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binfile/correction_pass.hpp"
#include "binfile/pass_failure.hpp"
#include "matrix/file_bytes.hpp"
#include "matrix/matrix_messages.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/decimal_separator.hpp"
#include "runtime/run_error.hpp"
#include "runtime/utf8.hpp"
#include "web/disc_pictures.hpp"
#include "web/failure_in_flight.hpp"
#include "web/js_bridge.hpp"
#include "web/js_byte_io.hpp"
#include "web/result_json.hpp"

namespace kalvenor::web {

namespace {

constexpr std::string_view kSeparatorLead = "The decimal separator ";
constexpr std::string_view kNoPassWaiting = "No correction waits to be resumed";

// The caller asked the pass to stop, at a progress report.
struct Cancelled {};

// The decimal separator the caller gave, or why it cannot be one.
std::optional<char32_t> separator_input(Failure& refusal) {
    const std::string text = input_text(Input::Separator);
    const std::string why = decimal_separator_refusal(text);
    if (!why.empty()) {
        refusal = {std::string(kSeparatorLead) + why, ErrorOrigin::Usage,
                   FailureCode::BadDecimalSeparator};
        return std::nullopt;
    }
    return decode_single_utf8(text);
}

// What the core's entry points answer .
constexpr int kHanded = 0;        // its result was handed over
constexpr int kUnhanded = 1;      // not even that was possible
constexpr int kWaitingBytes = 2;  // it waits for bytes: kalvenor_correct_resume goes on

int hand(const std::string& json, std::span<const std::int16_t> cells = {},
         std::span<const double> values = {}) {
    try {
        hand_result(json, cells, values);
        return kHanded;
    } catch (...) {
        return kUnhanded;
    }
}

template <typename MakeJson>
int hand_made(MakeJson make_json) {
    try {
        return hand(make_json());
    } catch (...) {
        return kUnhanded;
    }
}

int read_matrix(double size) {
    Failure failure;
    try {
        const std::string name = input_text(Input::Name);
        if (size > static_cast<double>(kMaxMatrixFileBytes)) {
            // As kalvenor-cli refuses it, without reading a byte.
            return hand(matrix_failure_json(Failure::of(
                failure_report(FailureCode::MatrixTooLarge,
                               msg::matrix_file_too_large(std::filesystem::path(name))))));
        }
        const std::optional<char32_t> separator = separator_input(failure);
        if (!separator) return hand(matrix_failure_json(failure));
        std::string bytes(input_size(Input::Bytes), '\0');
        if (!bytes.empty()) copy_input(Input::Bytes, bytes.data());
        const auto matrix =
            std::make_unique<CorrectionMatrix>(parse_correction_matrix(bytes, *separator));
        std::vector<double> values;
        values.reserve(kMatrixSize * kMatrixSize);
        for (const auto& row : *matrix)
            values.insert(values.end(), row.begin(), row.end());
        return hand(matrix_json(*matrix), {}, values);
    } catch (...) {
        failure = failure_in_flight();
    }
    return hand_made([&] { return matrix_failure_json(failure); });
}

// A pass with everything it works with, kept in one place while it waits for bytes.
struct Pass {
    PassEnding ending;
    DiscPictures pictures;
    std::string name;
    bool factors = false;
    std::unique_ptr<CorrectionMatrix> matrix;
    CorrectionOptions options;
    std::optional<JsSource> source;
    JsSink sink;
    std::optional<CorrectionRun> run;
};

// The process-wide place of the pass that waits for bytes between two calls of
// JavaScript: at most one, since the core runs one call at a time.
std::unique_ptr<Pass>& waiting_pass() {
    static std::unique_ptr<Pass> pass;
    return pass;
}

// Runs `pass` on until it ends, or keeps it to wait for bytes.
int go_on(std::unique_ptr<Pass> pass) {
    PassEnding& ending = pass->ending;
    try {
        ending.outcome = pass->run->run();
        if (const std::optional<FailureReport> failure = outcome_failure(ending.outcome)) {
            ending.failure = Failure::of(*failure);
        } else {
            ending.state = PassEnding::State::Done;
            ending.pictures = &pass->pictures;
        }
        return hand(correction_json(ending), pass->pictures.cells());
    } catch (const BytesPending&) {
        waiting_pass() = std::move(pass);
        return kWaitingBytes;
    } catch (const Cancelled&) {
        ending.state = PassEnding::State::Cancelled;
    } catch (...) {
        ending.state = PassEnding::State::Failed;
        ending.failure = failure_in_flight();
    }
    // What the pass made goes with it: a failed pass hands nothing else over.
    ending.outcome = CorrectionOutcome();
    ending.pictures = nullptr;
    return hand_made([&] { return correction_json(ending); });
}

int correct(double size, bool statistics, bool factors) {
    waiting_pass().reset();
    std::unique_ptr<Pass> pass;
    PassEnding refused;
    refused.statistics = statistics;
    try {
        pass = std::make_unique<Pass>();
        Pass& p = *pass;
        p.ending.statistics = statistics;
        p.factors = factors;
        p.name = input_text(Input::Name);
        const std::optional<char32_t> separator = separator_input(p.ending.failure);
        if (!separator) return hand(correction_json(p.ending));
        if (input_size(Input::Matrix) != sizeof(CorrectionMatrix)) throw CallbackFailed{};
        p.matrix = std::make_unique<CorrectionMatrix>();
        copy_input(Input::Matrix, p.matrix->data());

        p.options = CorrectionOptions{.statistics = statistics, .decimal_separator = *separator};
        p.options.progress = [](std::uint64_t done, std::uint64_t total) {
            if (report_progress(done, total)) throw Cancelled{};
        };
        p.pictures.watch(p.options);
        p.source.emplace(static_cast<std::uint64_t>(size));
        const auto open_outputs = [&p](BinRecordLayout layout) {
            p.ending.corrected_name = corrected_file_path(p.name, layout).string();
            announce_outputs(output_names_json(p.ending.corrected_name));
            PassOutputs outputs{.corrected = &p.sink};
            if (p.factors) outputs.factors = [](std::string_view chunk) { write_factors(chunk); };
            return outputs;
        };
        p.run.emplace(*p.source, open_outputs, *p.matrix, p.options, p.name);
    } catch (...) {
        refused.state = PassEnding::State::Failed;
        refused.failure = failure_in_flight();
        return hand_made([&] { return correction_json(refused); });
    }
    return go_on(std::move(pass));
}

int resume() {
    std::unique_ptr<Pass> pass = std::move(waiting_pass());
    if (!pass) {
        PassEnding none;
        none.failure = {std::string(kNoPassWaiting), ErrorOrigin::Usage,
                        FailureCode::NoPassWaiting};
        return hand_made([&] { return correction_json(none); });
    }
    return go_on(std::move(pass));
}

}  // namespace

}  // namespace kalvenor::web

extern "C" {

// Reads a matrix file of `size` bytes (JavaScript holds them, its name and the
// decimal separator).
EMSCRIPTEN_KEEPALIVE int kalvenor_read_matrix(double size) {
    return kalvenor::web::read_matrix(size);
}

// Corrects a data file of `size` bytes that JavaScript reads for the core. Answers
// 2 when JavaScript has not got the bytes the pass needs yet: the pass then waits
// for kalvenor_correct_resume (or the next call, which drops it).
EMSCRIPTEN_KEEPALIVE int kalvenor_correct(double size, int statistics, int factors) {
    return kalvenor::web::correct(size, statistics != 0, factors != 0);
}

// Runs the waiting pass on, reading again where it stopped; answers as
// kalvenor_correct does.
EMSCRIPTEN_KEEPALIVE int kalvenor_correct_resume() {
    return kalvenor::web::resume();
}

// Lets go of the waiting pass and its memory.
EMSCRIPTEN_KEEPALIVE void kalvenor_correct_drop() {
    kalvenor::web::waiting_pass().reset();
}

}  // extern "C"
