#pragma once
// The correction pass: writes a copy of a BIN/BINX file in which every single-grain
// record's DoseField is multiplied by the matrix factor under its grain.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "binfile/factors_table.hpp"
#include "binfile/pass_tally.hpp"
#include "binfile/record_layout.hpp"
#include "matrix/correction_matrix.hpp"
#include "runtime/read_only_file.hpp"

namespace kalvenor {

struct CorrectionOptions {
    bool statistics = false;            // gather disc positions and build the report
    char32_t decimal_separator = U'.';  // for the report's overall values line
    // Called now and then with bytes of input done and the input's size; may be empty.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Asked once for where the factors table goes, when the corrected file's path is
    // known and before any record is read; empty: no table. The table then arrives in
    // chunks as the pass makes it, complete only when the pass ends Corrected.
    std::function<TextSink(const std::filesystem::path& corrected, const FileIdentity& input)>
        factors;
};

struct CorrectionOutcome {
    enum class Kind { Corrected, UnsupportedVersion, IncompleteDiscGroup };
    Kind kind = Kind::Corrected;
    std::filesystem::path output;    // Corrected: where the corrected copy went
    std::string report;              // Corrected with statistics: the report text
    std::uint16_t version = 0;       // the file's version (UnsupportedVersion names it)
    std::uint64_t group_offset = 0;  // IncompleteDiscGroup: offset of the group's grain-1 record
    FileIdentity input;              // the file that was read, which no output may replace
    // Corrected: what the pass did.
    PassCounts counts;
    std::vector<BorrowedGeometry> borrowed_geometry;
};

// The corrected file's path: the input without its extension (from the last dot
// after the last separator) followed by "_UniCorr.BIN" or "_UniCorr.binx".
std::filesystem::path corrected_file_path(const std::filesystem::path& input,
                                          BinRecordLayout layout);

// Runs the pass on `input` (made absolute). Expected failures come back as the
// outcome's kind; run-time errors are thrown as RunError. Whatever happens, the
// input is not changed, and the output path holds either the complete corrected
// file or whatever it held before.
CorrectionOutcome correct_bin_file(const std::filesystem::path& input,
                                   const CorrectionMatrix& matrix,
                                   const CorrectionOptions& options);

}  // namespace kalvenor
