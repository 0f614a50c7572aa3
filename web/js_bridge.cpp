/*
 * Carries the core's requests to the functions under Module.kalvenorCall and turns the number each
 * one answers into a return value or a thrown CallbackFailed. The EM_JS bodies catch what
 * JavaScript throws, so only an integer comes back, and the C++ functions below them decide what
 * it means. Reading and progress have answers that are neither success nor failure, so they
 * interpret their status themselves; the other transfers go through expect_done.
 */
#include "web/js_bridge.hpp"

#include <emscripten.h>

// Each function answers 0 when done, 1 when the caller's answer was not what was
// asked for, 2 when JavaScript failed (a caller's function threw); reading answers
// the count of bytes given, or -1, -2 and -3 for not as asked, failed, and not there
// yet. The bodies only pass the call on: what the caller's functions may do is
// handled in core_api.js.
// clang-format off
EM_JS(int, kalvenor_js_input_size, (int slot), {
    try { return Module.kalvenorCall.inputSize(slot); } catch (e) { return -1; }
});
EM_JS(int, kalvenor_js_input, (int slot, void* destination), {
    try { return Module.kalvenorCall.input(slot, destination); } catch (e) { return 2; }
});
// The offset travels as a double, which holds whole numbers exactly up to 2^53. The catch answers
// -2 because 2 would pass for a count of two bytes.
EM_JS(int, kalvenor_js_read, (double offset, void* destination, std::size_t least,
                              std::size_t most), {
    try { return Module.kalvenorCall.read(offset, destination, least, most); } catch (e) { return -2; }
});
EM_JS(int, kalvenor_js_write, (const void* data, std::size_t n), {
    try { return Module.kalvenorCall.write(data, n); } catch (e) { return 2; }
});
EM_JS(int, kalvenor_js_factors, (const char* text, std::size_t n), {
    try { return Module.kalvenorCall.factors(text, n); } catch (e) { return 2; }
});
EM_JS(int, kalvenor_js_outputs, (const char* json, std::size_t n), {
    try { return Module.kalvenorCall.outputs(json, n); } catch (e) { return 2; }
});
EM_JS(int, kalvenor_js_progress, (double done, double total), {
    try { return Module.kalvenorCall.progress(done, total); } catch (e) { return 2; }
});
// Both counts are in elements, not bytes: 16-bit integers for `cells`, doubles for `values`.
EM_JS(int, kalvenor_js_result, (const char* json, std::size_t json_length,
                                const std::int16_t* cells, std::size_t cell_count,
                                const double* values, std::size_t value_count), {
    try {
        return Module.kalvenorCall.result(json, json_length, cells, cell_count, values, value_count);
    } catch (e) {
        return 2;
    }
});
// clang-format on

namespace kalvenor::web {

namespace {

// Makes no difference between 1 and 2: either one ends the call.
void expect_done(int status) {
    if (status != 0) throw CallbackFailed{};
}

}  // namespace

std::size_t input_size(Input slot) {
    const int size = kalvenor_js_input_size(static_cast<int>(slot));
    // Has to come before the cast, which would turn -1 into a huge size.
    if (size < 0) throw CallbackFailed{};
    return static_cast<std::size_t>(size);
}

void copy_input(Input slot, void* destination) {
    expect_done(kalvenor_js_input(static_cast<int>(slot), destination));
}

std::string input_text(Input slot) {
    std::string text(input_size(slot), '\0');
    // The text already has its full size here, so the copy fills it in place; an empty input needs
    // no second call.
    if (!text.empty()) copy_input(slot, text.data());
    return text;
}

Slice read_slice(std::uint64_t offset, void* destination, std::size_t least, std::size_t most) {
    const int answer = kalvenor_js_read(static_cast<double>(offset), destination, least, most);
    if (answer == -2) throw CallbackFailed{};
    if (answer == -3) return {.pending = true};
    // The sign is tested before the casts, as a negative answer would become a large count. With
    // `least` 100 and `most` 400, the answers -1, 99 and 401 all give an empty Slice; the reader
    // notices by comparing `given` with what it needed.
    if (answer < 0 || static_cast<std::size_t>(answer) < least ||
        static_cast<std::size_t>(answer) > most)
        return {};
    return {.given = static_cast<std::size_t>(answer)};
}

void write_chunk(const void* data, std::size_t n) {
    expect_done(kalvenor_js_write(data, n));
}

void write_factors(std::string_view chunk) {
    expect_done(kalvenor_js_factors(chunk.data(), chunk.size()));
}

void announce_outputs(std::string_view names_json) {
    expect_done(kalvenor_js_outputs(names_json.data(), names_json.size()));
}

bool report_progress(std::uint64_t done, std::uint64_t total) {
    const int status = kalvenor_js_progress(static_cast<double>(done), static_cast<double>(total));
    // Status 1 is a wish to stop and no error here, so expect_done would be wrong.
    if (status == 2) throw CallbackFailed{};
    return status == 1;
}

void hand_result(std::string_view json, std::span<const std::int16_t> cells,
                 std::span<const double> values) {
    expect_done(kalvenor_js_result(json.data(), json.size(), cells.data(), cells.size(),
                                   values.data(), values.size()));
}

}  // namespace kalvenor::web
