#include "calibration/calibration_grains.hpp"

#include <map>
#include <optional>
#include <tuple>

#include "binfile/pass_messages.hpp"
#include "binfile/record_walk.hpp"
#include "calibration/calibration_messages.hpp"
#include "runtime/run_error.hpp"

namespace kalvenor::calibration {

namespace {

class PlaceFinder : public WalkVisitor {
  public:
    explicit PlaceFinder(std::vector<GrainRecord>& records) : records_(records) {}

    bool disc_group(const DiscGroup& group) override {
        if (group.reference_count != 4) {
            throw RunError(FailureCode::IncompleteDiscGroup, kalvenor::msg::kIncompleteDiscGroup)
                .at_offset(group.offset);
        }
        geometry_ = compute_disc_geometry(group.reference);
        scale_.reset();
        return true;
    }

    void record(BinRecordHeader& header, std::uint64_t offset) override {
        if (!header.corrects_dose()) return;
        try {
            // As the pass does: the geometry in force, its scale worked out once.
            if (!scale_) scale_ = cell_scale(geometry_);
            records_.push_back(GrainRecord{
                .key = header.Key(),
                .grain = header.Grain(),
                .place = cell_place(geometry_, *scale_, header.XCoord(), header.YCoord()),
            });
        } catch (RunError& e) {
            if (!e.offset) e.at_offset(offset);
            throw;
        }
    }

    // Region-of-interest records hold no grain's dose.
    void region_of_interest(std::uint64_t) override {}

  private:
    std::vector<GrainRecord>& records_;
    DiscGeometry geometry_;
    std::optional<double> scale_;
};

}  // namespace

std::vector<GrainRecord> read_grain_records(const ByteSource& file) {
    const std::uint16_t version = read_version(file);
    const std::optional<BinRecordLayout> layout = layout_for_version(version);
    if (!layout) fail(FailureCode::UnsupportedVersion, kalvenor::msg::unsupported_version(version));
    std::vector<GrainRecord> records;
    PlaceFinder finder(records);
    walk_records(file, *layout, nullptr, finder);
    if (records.empty()) fail(FailureCode::NoGrainRecords, msg::kNoGrainRecords);
    return records;
}

JoinedGrains join_grains(const DosesTable& doses, const std::vector<GrainRecord>& records) {
    // The records of each position and grain, in file order.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<const GrainRecord*>> by_grain;
    for (const GrainRecord& r : records)
        by_grain[{r.key.position, r.grain}].push_back(&r);

    JoinedGrains joined;
    joined.left_out = doses.left_out;
    for (const DoseRow& row : doses.rows) {
        double row_sum = 0, column_sum = 0;
        std::size_t count = 0;
        if (const auto it = by_grain.find({row.position, row.grain}); it != by_grain.end()) {
            for (const GrainRecord* r : it->second) {
                if (row.run && r->key.run != *row.run) continue;
                if (row.set && r->key.set != *row.set) continue;
                row_sum += r->place.row;
                column_sum += r->place.column;
                ++count;
            }
        }
        if (count == 0) {
            ++joined.left_out[static_cast<std::size_t>(LeftOut::NotInDataFile)];
            continue;
        }
        const auto n = static_cast<double>(count);
        joined.grains.push_back(CalibrationGrain{
            .line = row.line,
            .position = row.position,
            .grain = row.grain,
            .de = row.de,
            .de_error = row.de_error,
            .place = CellPlace{.row = row_sum / n, .column = column_sum / n},
        });
    }
    return joined;
}

}  // namespace kalvenor::calibration
