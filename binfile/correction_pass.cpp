#include "binfile/correction_pass.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "binfile/disc_geometry.hpp"
#include "binfile/dose_correction.hpp"
#include "binfile/record_walk.hpp"
#include "runtime/path_text.hpp"
#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"

namespace kalvenor {

namespace {

class Correction : public WalkVisitor {
  public:
    Correction(const CorrectionMatrix& matrix, bool statistics, TextSink factors,
               const PassWatchers& watch)
        : matrix_(matrix), statistics_(statistics), watch_(watch) {
        if (factors) factors_.emplace(std::move(factors));
    }

    bool disc_group(const DiscGroup& group) override {
        if (group.reference_count != 4) {
            incomplete_group_ = group;
            return false;
        }
        geometry_ = compute_disc_geometry(group.reference);
        cell_scale_.reset();
        tally_.group_accepted(group.key, group.offset);
        if (watch_.group) watch_.group(group, geometry_);
        if (statistics_) {
            const GrainXY g1 = group.reference[0], g100 = group.reference[3];
            AddDiscPos(discs_, group.key.run, group.key.set, group.key.position, g1.x, g1.y, g100.x,
                       g100.y, geometry_.CornerSpacing, geometry_.CentreX, geometry_.CentreY);
        }
        return true;
    }

    void record(BinRecordHeader& header, std::uint64_t offset) override {
        with_layout(header.layout(),
                    [&](auto l) { correct<decltype(l)::value>(header.data(), offset); });
        ++record_index_;
    }

    void region_of_interest(std::uint64_t) override {
        tally_.region_of_interest();
        ++record_index_;
    }

    // The pass is done: what is left of the factors table goes out.
    void finish() {
        if (factors_) factors_->flush();
    }

    const DiscGroup& incomplete_group() const { return incomplete_group_; }
    DiscPosList& discs() { return discs_; }
    const PassTally& tally() const { return tally_; }

  private:
    // Compiled once per layout, so that every field lies at an offset known at
    // compile time: this runs for every record.
    template <BinRecordLayout L>
    void correct(std::uint8_t* bytes, std::uint64_t offset) {
        BinRecordHeader header(L, bytes);
        // A record corrected uses the geometry in force, whichever disc it belongs to.
        const bool corrects = header.corrects_dose();
        tally_.record(header.Key(), corrects);
        if (!corrects) return;
        if (!cell_scale_) cell_scale_ = scale_in_force();
        const MatrixCell cell =
            matrix_cell(geometry_, *cell_scale_, header.XCoord(), header.YCoord());
        const double factor =
            matrix_[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
        const float before = header.DoseField();
        const std::optional<float> after = corrected_dose(before, factor);
        if (after) header.SetDoseField(*after);
        if (factors_) {
            factors_->add(record_index_, offset, header, cell, factor, before,
                          after.value_or(before));
        }
        if (watch_.corrected) watch_.corrected(header, cell);
    }

    // The cell scale of the geometry in force. Before the first disc group there is
    // none, and the zero geometry fails as a division by zero: the same text, but a
    // failure of the file's order, not of its grain coordinates.
    double scale_in_force() const {
        try {
            return cell_scale(geometry_);
        } catch (RunError& e) {
            if (tally_.counts().groups == 0) e.code = FailureCode::RecordBeforeDiscGroup;
            throw;
        }
    }

    const CorrectionMatrix& matrix_;
    bool statistics_;
    const PassWatchers& watch_;
    DiscGeometry geometry_;  // zero until the first disc group
    // The geometry's cell scale, worked out when a record first needs it: a corner
    // spacing of 0 then fails at that record, as it would were it worked out for each.
    std::optional<double> cell_scale_;
    DiscPosList discs_;  // this pass's discs only
    DiscGroup incomplete_group_;
    PassTally tally_;
    std::optional<FactorsTable> factors_;
    std::uint64_t record_index_ = 0;  // of the record in hand, from 0 in file order
};

}  // namespace

std::filesystem::path corrected_file_path(const std::filesystem::path& input,
                                          BinRecordLayout layout) {
    // Windows takes either slash between folders; elsewhere a backslash is part of a name.
    constexpr std::string_view kSeparators =
        std::filesystem::path::preferred_separator == '/' ? "/" : "/\\";
    const std::string path = path_text(input);
    const std::size_t separator = path.find_last_of(kSeparators);
    const std::size_t dot = path.rfind('.');
    const bool has_extension =
        dot != std::string::npos && (separator == std::string::npos || dot > separator);
    const std::string stem = has_extension ? path.substr(0, dot) : path;
    return text_path(stem +
                     (layout == BinRecordLayout::Header272 ? "_UniCorr.BIN" : "_UniCorr.binx"));
}

namespace {
std::filesystem::path beside(const std::filesystem::path& corrected, std::string_view suffix) {
    return corrected.parent_path() / text_path(path_text(corrected.stem()) + std::string(suffix));
}
}  // namespace

std::filesystem::path statistics_file_path(const std::filesystem::path& corrected) {
    return beside(corrected, "_statistics.csv");
}

std::filesystem::path factors_file_path(const std::filesystem::path& corrected) {
    return beside(corrected, "_factors.csv");
}

class CorrectionRun::Walking {
  public:
    Walking(const ByteSource& input, BinRecordLayout layout, PassOutputs outputs,
            const CorrectionMatrix& matrix, const CorrectionOptions& options)
        : correction(matrix, options.statistics, std::move(outputs.factors), options.watch),
          walk(input, layout, outputs.corrected, correction, options.progress) {}

    Correction correction;
    RecordWalk walk;
};

CorrectionRun::CorrectionRun(const ByteSource& input,
                             std::function<PassOutputs(BinRecordLayout)> open_outputs,
                             const CorrectionMatrix& matrix, const CorrectionOptions& options,
                             std::string file_name)
    : input_(input),
      open_outputs_(std::move(open_outputs)),
      matrix_(matrix),
      options_(options),
      file_name_(std::move(file_name)) {}

CorrectionRun::~CorrectionRun() = default;

CorrectionOutcome CorrectionRun::run() {
    if (!outcome_) {
        CorrectionOutcome outcome;
        outcome.version = read_version(input_);
        outcome_ = std::move(outcome);
    }
    CorrectionOutcome& outcome = *outcome_;
    const std::optional<BinRecordLayout> layout = layout_for_version(outcome.version);
    if (!layout) {
        outcome.kind = CorrectionOutcome::Kind::UnsupportedVersion;
        return outcome;
    }
    if (!walking_) {
        walking_ =
            std::make_unique<Walking>(input_, *layout, open_outputs_(*layout), matrix_, options_);
    }
    Correction& correction = walking_->correction;
    if (walking_->walk.run() == WalkEnd::Stopped) {
        outcome.kind = CorrectionOutcome::Kind::IncompleteDiscGroup;
        outcome.incomplete_group = correction.incomplete_group();
        outcome.group_offset = outcome.incomplete_group.offset;
        return outcome;
    }
    if (options_.statistics) {
        StatisticsReportParts report =
            build_statistics_report(correction.discs(), file_name_, options_.decimal_separator);
        outcome.statistics = std::move(report.data);
        outcome.report_sheet = std::move(report.sheet);
        outcome.report = std::move(report.text);
    }
    correction.finish();
    outcome.kind = CorrectionOutcome::Kind::Corrected;
    outcome.counts = correction.tally().counts();
    outcome.borrowed_geometry = correction.tally().borrowed_geometry();
    return std::move(outcome);
}

CorrectionOutcome correct_records(const ByteSource& input,
                                  const std::function<PassOutputs(BinRecordLayout)>& open_outputs,
                                  const CorrectionMatrix& matrix, const CorrectionOptions& options,
                                  const std::string& file_name) {
    return CorrectionRun(input, open_outputs, matrix, options, file_name).run();
}

}  // namespace kalvenor
