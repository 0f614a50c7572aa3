#pragma once
// The equivalent doses of a calibration measurement: a CSV table with one row per
// grain, as a lab's analysis writes it. A header row names the columns, found by
// name whatever their case: POSITION or POS, GRAIN, DE, optionally the standard
// error (DE.ERROR, DE_ERROR, DE.ERR or DE_ERR) and RUN and SET. Fields are split at
// commas, or at semicolons where the header holds more semicolons than commas; in
// such a table a comma in a value is a decimal comma. Fields may be quoted ("...").

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kalvenor::calibration {

struct DoseRow {
    std::int64_t line = 0;  // 1-based, in the table
    std::int32_t position = 0;
    std::int32_t grain = 0;
    double de = 0;
    std::optional<double> de_error;
    std::optional<std::int32_t> run;
    std::optional<std::int32_t> set;
};

// Why a row is not used. NotInDataFile is decided when the rows meet the data file.
enum class LeftOut : std::uint8_t {
    NoPositiveDose,
    NoPositiveError,
    GrainOutOfRange,
    NotInDataFile
};
inline constexpr std::size_t kLeftOutReasons = 4;
using LeftOutCounts = std::array<std::size_t, kLeftOutReasons>;

// "no positive dose", ... for the summary.
std::string_view left_out_text(LeftOut reason);

struct DosesTable {
    std::vector<DoseRow> rows;  // the rows kept
    std::size_t rows_read = 0;  // data rows, blank lines not counted
    LeftOutCounts left_out{};
    bool has_errors = false;  // the table has a standard-error column
    bool has_run = false;
    bool has_set = false;
};

// Parses the table's bytes (UTF-8, a byte-order mark allowed). Fails with a RunError
// whose line is the table's line and whose message names the column:
// "column 3 (DE): 'abc' is not a number".
DosesTable parse_doses_table(std::string_view bytes);

}  // namespace kalvenor::calibration
