#pragma once
// The correction pass: writes a copy of a BIN/BINX file in which every single-grain
// record's DoseField is multiplied by the matrix factor under its grain. The pass
// itself reads a byte source and writes byte sinks; correct_bin_file runs it from a
// file on disk to the corrected file beside it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "binfile/disc_geometry.hpp"
#include "binfile/factors_table.hpp"
#include "binfile/pass_tally.hpp"
#include "binfile/record_header.hpp"
#include "binfile/record_layout.hpp"
#include "binfile/record_walk.hpp"
#include "matrix/correction_matrix.hpp"
#include "runtime/read_only_file.hpp"
#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"

namespace kalvenor {

// Told as the pass goes, for those who draw where the grains fell; may be empty.
struct PassWatchers {
    // Each disc group accepted, with the geometry it puts in force.
    std::function<void(const DiscGroup&, const DiscGeometry&)> group;
    // Each record whose DoseField was multiplied, with the matrix cell it used.
    std::function<void(const BinRecordHeader&, MatrixCell)> corrected;
};

struct CorrectionOptions {
    bool statistics = false;            // gather disc positions and build the report
    char32_t decimal_separator = U'.';  // for the report's overall values line
    // Called now and then with bytes of input done and the input's size; may be empty.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // Asked once for where the factors table goes, when the corrected file's path is
    // known and before any record is read; empty: no table. The table then arrives in
    // chunks as the pass makes it, complete only when the pass ends Corrected.
    // (correct_bin_file only: correct_records is given its sinks directly.)
    std::function<TextSink(const std::filesystem::path& corrected, const FileIdentity& input)>
        factors;
    // Files the outputs' clean-up of leftovers must leave alone whatever their names:
    // the other inputs of the call this pass is part of (correct_bin_file only).
    std::vector<FileIdentity> keep;
    PassWatchers watch;
};

struct CorrectionOutcome {
    enum class Kind { Corrected, UnsupportedVersion, IncompleteDiscGroup };
    Kind kind = Kind::Corrected;
    std::filesystem::path output;    // Corrected: where the corrected copy went
    std::string report;              // Corrected with statistics: the report text
    std::uint16_t version = 0;       // the file's version (UnsupportedVersion names it)
    std::uint64_t group_offset = 0;  // IncompleteDiscGroup: offset of the group's grain-1 record
    DiscGroup incomplete_group;      // IncompleteDiscGroup: the group, its disc and grains
    FileIdentity input;              // the file that was read, which no output may replace
    // Corrected: what the pass did.
    PassCounts counts;
    std::vector<BorrowedGeometry> borrowed_geometry;
    // Corrected with statistics: the report's numbers and lines, of which `report` is
    // the text.
    StatisticsData statistics;
    ReportSheet report_sheet;
};

// Where a pass's outputs go. Asked for once the file's layout is known to be
// supported, before any record is read.
struct PassOutputs {
    ByteSink* corrected = nullptr;  // must outlive the pass
    TextSink factors;               // empty: no factors table
};

// The corrected file's path: the input without its extension (from the last dot
// after the last separator) followed by "_UniCorr.BIN" or "_UniCorr.binx".
std::filesystem::path corrected_file_path(const std::filesystem::path& input,
                                          BinRecordLayout layout);

// The files beside a corrected file: its path without the extension, followed by
// "_statistics.csv" (the report) or "_factors.csv" (the factors table).
std::filesystem::path statistics_file_path(const std::filesystem::path& corrected);
std::filesystem::path factors_file_path(const std::filesystem::path& corrected);

// Runs the pass over `input`. The report's "BIN file: " line names `file_name`.
// Expected failures come back as the outcome's kind (`output` stays empty);
// run-time errors are thrown as RunError. The sinks get everything only when the
// outcome is Corrected; otherwise what they got must be thrown away.
CorrectionOutcome correct_records(const ByteSource& input,
                                  const std::function<PassOutputs(BinRecordLayout)>& open_outputs,
                                  const CorrectionMatrix& matrix, const CorrectionOptions& options,
                                  const std::string& file_name);

// correct_records as an object that can stop where its source has no bytes yet
// (BytesPending) and go on from there, as a pass in the browser does while its file
// arrives in slices. Everything given must outlive it.
class CorrectionRun {
  public:
    CorrectionRun(const ByteSource& input, std::function<PassOutputs(BinRecordLayout)> open_outputs,
                  const CorrectionMatrix& matrix, const CorrectionOptions& options,
                  std::string file_name);
    ~CorrectionRun();
    CorrectionRun(const CorrectionRun&) = delete;
    CorrectionRun& operator=(const CorrectionRun&) = delete;

    // Runs the pass on to its end and answers its outcome, as correct_records does.
    // Lets BytesPending through when the source has no bytes yet; called again, it
    // goes on where it stopped. Run-time errors end the run.
    CorrectionOutcome run();

    class Walking;

  private:
    const ByteSource& input_;
    std::function<PassOutputs(BinRecordLayout)> open_outputs_;
    const CorrectionMatrix& matrix_;
    const CorrectionOptions& options_;
    std::string file_name_;
    std::optional<CorrectionOutcome> outcome_;  // once the version is known
    std::unique_ptr<Walking> walking_;          // once the outputs are open
};

// Runs the pass on the file `input` (made absolute), writing the corrected copy at
// corrected_file_path. For builds with a file system of their own (not the
// browser's). Expected failures come back as the
// outcome's kind; run-time errors are thrown as RunError. Whatever happens, the
// input is not changed, and the output path holds either the complete corrected
// file or whatever it held before.
CorrectionOutcome correct_bin_file(const std::filesystem::path& input,
                                   const CorrectionMatrix& matrix,
                                   const CorrectionOptions& options);

}  // namespace kalvenor
