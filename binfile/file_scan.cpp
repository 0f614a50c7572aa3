/*
 * Rehearses a correction pass: walks the records, works out the geometry of disc groups and the
 * cells of grains to be corrected, and notes the first failure instead of stopping at it.
 * scan_bin_file opens the file, picks the layout by version and hands a visitor to the walk. The
 * visitor writes into the shared summary, while a tally gathers counts that finish copies over at
 * the end.
 */
#include "binfile/file_scan.hpp"

#include "binfile/input_file.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"

namespace kalvenor {

namespace {

class Scan : public WalkVisitor {
  public:
    explicit Scan(BinFileSummary& summary) : summary_(summary) {}

    // The walk is over: what a pass would report goes into the summary.
    void finish() {
        summary_.counts = tally_.counts();
        summary_.borrowed_geometry = tally_.borrowed_geometry();
    }

    bool disc_group(const DiscGroup& group) override {
        DiscGroupSummary s{.group = group};
        if (group.reference_count != 4) {
            s.problem = "reference grains counted " + std::to_string(group.reference_count) +
                        ", not 4: " + msg::reference_grains_not_once(group);
            refuse(group.offset, std::string(msg::kIncompleteDiscGroup));
            in_force_.reset();  // a pass stops here: what follows is corrected by none
        } else {
            try {
                geometry_ = compute_disc_geometry(group.reference);
                s.geometry = geometry_;
                // The index of the entry pushed at the end of this call. It is an index and not a
                // pointer because the vector may move its entries as it grows.
                in_force_ = summary_.groups.size();
                tally_.group_accepted(group.key, group.offset);
                // Four counted reference grains can still be one grain twice and another missing.
                // That does not refuse the group, it only earns a note.
                if (const std::string odd = msg::reference_grains_not_once(group); !odd.empty()) {
                    s.note = odd + ": a missing grain takes the coordinates of an earlier disc";
                }
                check_statistics(group, s);
            } catch (const RunError& e) {
                s.problem = e.what();
                refuse(group.offset, e.what());
                in_force_.reset();
            }
        }
        summary_.groups.push_back(std::move(s));
        return true;  // list every group, although a pass stops at the first refused
    }

    void record(BinRecordHeader& header, std::uint64_t offset) override {
        ++summary_.records;
        const bool corrects = header.corrects_dose();
        tally_.record(header.Key(), corrects);
        if (!corrects) return;
        if (in_force_) ++summary_.groups[*in_force_].corrects;
        try {
            // The cell itself is not needed, only whether the mapping fails. Before a first
            // geometry is computed the spacing is 0, so the division in cell_scale fails and the
            // record is refused.
            matrix_cell(geometry_, header.XCoord(), header.YCoord());
        } catch (const RunError& e) {
            refuse(offset, e.what());
        }
    }

    void region_of_interest(std::uint64_t) override {
        ++summary_.records;
        tally_.region_of_interest();
    }

    void refuse(std::optional<std::uint64_t> offset, const std::string& message,
                const std::string& hint = {}) {
        // The first failure wins, separately for each case: when statistics already failed at an
        // earlier group, that failure stays in refusal_with_statistics and this one fills only
        // refusal.
        if (!summary_.refusal) summary_.refusal = Refusal{offset, message, hint};
        if (!summary_.refusal_with_statistics) {
            summary_.refusal_with_statistics = Refusal{offset, message, hint};
        }
    }

  private:
    // With statistics, the pass hands each accepted group to AddDiscPos, which may fail.
    void check_statistics(const DiscGroup& group, DiscGroupSummary& s) {
        // A fresh list for each group means that entries of earlier groups play no part here. The
        // failure is caught here, so the group stays accepted and its geometry in force.
        try {
            DiscPosList scratch;
            AddDiscPos(scratch, group.key.run, group.key.set, group.key.position,
                       group.reference[0].x, group.reference[0].y, group.reference[3].x,
                       group.reference[3].y, geometry_.CornerSpacing, geometry_.CentreX,
                       geometry_.CentreY);
        } catch (const RunError& e) {
            if (!s.note.empty()) s.note += "; ";
            s.note += std::string("with statistics: ") + e.what();
            if (!summary_.refusal_with_statistics) {
                summary_.refusal_with_statistics = Refusal{group.offset, e.what(), {}};
            }
        }
    }

    BinFileSummary& summary_;
    DiscGeometry geometry_;
    std::optional<std::size_t> in_force_;  // the group whose geometry is in force
    PassTally tally_;
};

}  // namespace

BinFileSummary scan_bin_file(const std::filesystem::path& input) {
    BinFileSummary summary;
    summary.path = absolute_input_path(input);
    // A failure to open the file or to read its version leaves this function as an exception;
    // those of the walk become refusals.
    const InputFile in(summary.path);
    summary.size = in.size();
    summary.version = in.version();
    summary.layout = layout_for_version(summary.version);

    Scan scan(summary);
    if (!summary.layout) {
        scan.refuse(std::nullopt, msg::unsupported_version(summary.version));
        return summary;
    }
    try {
        walk_records(in, *summary.layout, nullptr, scan);
        summary.walked_to_end = true;
    } catch (const RunError& e) {
        scan.refuse(e.offset, e.what(), e.hint);
    }
    // Also runs after a failed walk, so the summary holds the counts up to the failure.
    scan.finish();
    return summary;
}

}  // namespace kalvenor
