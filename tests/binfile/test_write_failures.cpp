// Outputs that cannot be written to the end: the pass stops with the failure's code
// and exact text, and nothing partial is left on disk. The sinks fail after a given
// number of bytes, so these run alike natively, under node and under wine.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "binfile/atomic_output.hpp"
#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "runtime/failure_report.hpp"
#include "tests/support/distinct_matrix.hpp"
#include "tests/support/failing_sink.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using test::FilePair;
using demo::RecordSpec;

// Two discs with their corner grains and a few inner grains each.
FilePair two_discs() {
    FilePair f(BinRecordLayout::Header507);
    for (const std::int32_t position : {1, 2}) {
        const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
            f.add(
                RecordSpec{.position = position, .grain = grain, .x = x, .y = y, .point_count = 3});
        };
        add(1, 100, 500);
        add(10, 500, 500);
        add(91, 100, 100);
        add(100, 500, 100);
        for (std::int32_t grain = 20; grain < 30; ++grain)
            add(grain, 150 + 30 * (grain - 20), 300);
    }
    return f;
}

// The failure a call throws; a failure of Internal when it throws none.
template <typename F>
FailureReport failure_of(F&& f) {
    try {
        f();
    } catch (const RunError& e) {
        return failure_report(e);
    }
    return failure_report(FailureCode::Internal, "nothing thrown");
}

void expect_write_error(const FailureReport& failure, std::size_t cut) {
    EXPECT_EQ(failure.code, FailureCode::WriteError) << "cut at " << cut;
    EXPECT_EQ(failure.text, msg::kStreamWriteError) << "cut at " << cut;
    // The output's failure, not a record's: it names no byte of the input.
    EXPECT_EQ(failure.located, msg::kStreamWriteError) << "cut at " << cut;
}

// The cuts tried for an output of `total` bytes: before its first byte, after it,
// in the middle and one byte short.
std::vector<std::size_t> cuts(std::size_t total) {
    return {0, 1, total / 2, total - 1};
}

struct WholeRun {
    std::size_t corrected = 0;
    std::string factors;
};

WholeRun whole_run(const FilePair& f) {
    const MemorySource source(f.input());
    MemorySink sink;
    WholeRun whole;
    correct_records(
        source,
        [&](BinRecordLayout) {
            return PassOutputs{.corrected = &sink,
                               .factors = [&](std::string_view c) { whole.factors += c; }};
        },
        test::distinct_matrix(), CorrectionOptions{}, "f.binx");
    whole.corrected = sink.bytes.size();
    return whole;
}

TEST(WriteFailures, ThePassStopsWithTheCodeWhereverTheCorrectedCopyOrTableFails) {
    const FilePair f = two_discs();
    const WholeRun whole = whole_run(f);
    ASSERT_EQ(whole.corrected, f.input().size());
    ASSERT_FALSE(whole.factors.empty());
    const MemorySource source(f.input());

    for (const std::size_t cut : cuts(whole.corrected)) {
        test::FailingSink sink(cut);
        expect_write_error(failure_of([&] {
                               correct_records(
                                   source,
                                   [&](BinRecordLayout) { return PassOutputs{.corrected = &sink}; },
                                   test::distinct_matrix(), CorrectionOptions{}, "f.binx");
                           }),
                           cut);
        EXPECT_EQ(sink.taken(), cut);
    }
    for (const std::size_t cut : cuts(whole.factors.size())) {
        MemorySink sink;
        std::string table;
        expect_write_error(failure_of([&] {
                               correct_records(
                                   source,
                                   [&](BinRecordLayout) {
                                       return PassOutputs{
                                           .corrected = &sink,
                                           .factors = test::failing_text_sink(
                                               cut, [&](std::string_view c) { table += c; })};
                                   },
                                   test::distinct_matrix(), CorrectionOptions{}, "f.binx");
                           }),
                           cut);
        EXPECT_EQ(table, whole.factors.substr(0, cut));
    }
    // Room for every byte: no failure.
    test::FailingSink room(whole.corrected);
    EXPECT_EQ(correct_records(
                  source, [&](BinRecordLayout) { return PassOutputs{.corrected = &room}; },
                  test::distinct_matrix(), CorrectionOptions{}, "f.binx")
                  .kind,
              CorrectionOutcome::Kind::Corrected);
}

// On disk: a factors table that cannot be written takes the corrected copy with it,
// and an earlier corrected copy stays as it was.
TEST(WriteFailures, AFailedTableLeavesNoCorrectedCopyOnDisk) {
    const FilePair f = two_discs();
    const WholeRun whole = whole_run(f);
    test::ScratchFolder dir;
    const auto input = dir / "f.binx";
    test::write_file(input, f.input());
    const std::string earlier = "an earlier corrected copy";
    test::write_file(dir / "g_UniCorr.binx", earlier);
    test::write_file(dir / "g.binx", f.input());

    for (const std::size_t cut : cuts(whole.factors.size())) {
        for (const auto& file : {input, dir / "g.binx"}) {
            CorrectionOptions options;
            options.factors = [&](const std::filesystem::path&, const FileIdentity&) {
                return test::failing_text_sink(cut, [](std::string_view) {});
            };
            expect_write_error(
                failure_of([&] { correct_bin_file(file, test::distinct_matrix(), options); }), cut);
        }
        EXPECT_EQ(dir.names(), (std::set<std::string>{"f.binx", "g.binx", "g_UniCorr.binx"}));
        EXPECT_EQ(test::read_text(dir / "g_UniCorr.binx"), earlier);
    }
}

// The report and the factors table go to files of their own, all or nothing: a write
// that fails part way leaves no file, and an earlier one as it was.
TEST(WriteFailures, AReportCutShortLeavesNoFile) {
    const FilePair f = two_discs();
    test::ScratchFolder dir;
    const auto input = dir / "f.binx";
    test::write_file(input, f.input());
    const CorrectionOutcome outcome =
        correct_bin_file(input, test::distinct_matrix(), CorrectionOptions{.statistics = true});
    ASSERT_EQ(outcome.kind, CorrectionOutcome::Kind::Corrected);
    ASSERT_FALSE(outcome.report.empty());
    const auto report = statistics_file_path(outcome.output);
    const std::string earlier = "an earlier report";

    for (const bool had_one : {false, true}) {
        if (had_one) test::write_file(report, earlier);
        for (const std::size_t cut : cuts(outcome.report.size())) {
            expect_write_error(failure_of([&] {
                                   AtomicOutput out(report, outcome.input);
                                   test::FailingSink sink(cut, &out);
                                   sink.write(outcome.report.data(), outcome.report.size());
                                   out.commit();
                               }),
                               cut);
            if (had_one) {
                EXPECT_EQ(test::read_text(report), earlier);
            } else {
                EXPECT_FALSE(std::filesystem::exists(report)) << "cut at " << cut;
            }
        }
        EXPECT_EQ(dir.names().size(), had_one ? 3u : 2u);  // the input, its copy, the report
    }
}

}  // namespace
}  // namespace kalvenor
