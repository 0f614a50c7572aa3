#pragma once
// A calibration measurement made in memory by the demo generator and read back as
// the command-line tool reads it: data file, doses table, grains joined.

#include <string>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "calibration/calibration_grains.hpp"
#include "calibration/doses_table.hpp"
#include "demo/demo_calibration.hpp"

namespace kalvenor::calibration::test {

struct Measurement {
    std::vector<std::uint8_t> binfile;
    std::string doses;
};

inline Measurement measure(const demo::CalibrationDemoOptions& options) {
    MemorySink sink;
    std::string doses = demo::write_calibration_demo(sink, options);
    return {std::move(sink.bytes), std::move(doses)};
}

inline std::vector<CalibrationGrain> grains_of(const std::vector<std::uint8_t>& binfile,
                                               const std::string& doses) {
    const MemorySource source(binfile);
    return join_grains(parse_doses_table(doses), read_grain_records(source)).grains;
}

inline std::vector<CalibrationGrain> grains_of(const Measurement& m) {
    return grains_of(m.binfile, m.doses);
}

}  // namespace kalvenor::calibration::test
