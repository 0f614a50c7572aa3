#pragma once
// The grains of a calibration measurement: where each lies on the disc, found in the
// data file exactly as the correction pass finds it (each disc's geometry from its
// corner grains, the geometry in force for every record), but unrounded, and joined
// with its equivalent dose from the doses table.

#include <cstdint>
#include <optional>
#include <vector>

#include "binfile/byte_source.hpp"
#include "binfile/disc_geometry.hpp"
#include "binfile/record_header.hpp"
#include "calibration/doses_table.hpp"

namespace kalvenor::calibration {

// One single-grain record with data, and where it lies in cell coordinates.
struct GrainRecord {
    DiscKey key;
    std::int32_t grain = 0;
    CellPlace place;
};

// Every single-grain record with data, in file order. Fails as the correction pass
// would: an unsupported version, a disc group without its four corner grains, a
// record it cannot follow (RunError, with the byte offset where there is one).
std::vector<GrainRecord> read_grain_records(const ByteSource& file);

struct CalibrationGrain {
    std::int64_t line = 0;  // of its row in the doses table
    std::int32_t position = 0;
    std::int32_t grain = 0;
    double de = 0;
    std::optional<double> de_error;
    // The mean place of the grain's records: all records of its position and grain,
    // or only those of its run and set where the table names them.
    CellPlace place;
};

struct JoinedGrains {
    std::vector<CalibrationGrain> grains;
    LeftOutCounts left_out{};  // the table's, and grains the data file does not hold
};

JoinedGrains join_grains(const DosesTable& doses, const std::vector<GrainRecord>& records);

}  // namespace kalvenor::calibration
