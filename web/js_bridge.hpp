#pragma once
// The core's calls into the JavaScript of the call in progress, which web/core_api.js
// keeps as Module.kalvenorCall: the call's inputs, the pass's reading, writing and
// progress, and the result handed back. No JavaScript exception ever unwinds
// through the core: JavaScript catches what a caller's function throws, keeps its
// message, and answers with a status; the core then ends the call by throwing
// CallbackFailed, which only its entry points catch.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kalvenor::web {

// A function of the caller threw (JavaScript holds its message), or JavaScript
// could not do what the core asked of it.
struct CallbackFailed {};

// The inputs JavaScript holds for a call, each as bytes.
enum class Input : int {
    Name = 0,       // the file's name, UTF-8
    Separator = 1,  // the decimal separator, UTF-8
    Matrix = 2,     // 119 x 119 doubles, row after row
    Bytes = 3,      // a matrix file's bytes
    // Making or checking a matrix: the calibration data file and the doses table,
    // each with its name (UTF-8), and the name of the matrix file to make.
    Calibration = 4,
    CalibrationName = 5,
    Doses = 6,
    DosesName = 7,
    OutputName = 8,
};

std::size_t input_size(Input slot);
// Copies the whole input into `destination`, which holds input_size(slot) bytes.
void copy_input(Input slot, void* destination);
std::string input_text(Input slot);

// What the caller gave for a read: `given` bytes, none when it gave fewer than
// asked or something else than bytes, or word that they are not there yet.
struct Slice {
    std::size_t given = 0;
    bool pending = false;
};

// Puts the file's bytes at `offset` into `destination`: at least `least` of them and
// at most `most` (the caller decides how many, as far as it has them).
Slice read_slice(std::uint64_t offset, void* destination, std::size_t least, std::size_t most);
void write_chunk(const void* data, std::size_t n);
void write_factors(std::string_view chunk);
// Tells the caller the names of the pass's outputs (output_names_json), before the
// first byte is written.
void announce_outputs(std::string_view names_json);
// Tells the caller how far the pass is; true when the caller asks it to stop.
bool report_progress(std::uint64_t done, std::uint64_t total);

// Hands the call's result over: its JSON text and its arrays of numbers, all copied
// by JavaScript before this returns.
void hand_result(std::string_view json, std::span<const std::int16_t> cells,
                 std::span<const double> values);

}  // namespace kalvenor::web
