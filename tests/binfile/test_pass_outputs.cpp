// What a pass tells beside the corrected file (its counts, the factors table, discs
// corrected with another disc's geometry), and the outputs' safety: never written
// over the input, and nothing left behind by a pass that is killed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "binfile/record_header.hpp"
#include "runtime/run_error.hpp"
#include "tests/support/distinct_matrix.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::Bytes;
using test::FilePair;

// Every cell a different factor, so that a factor tells which cell it came from.
using test::distinct_matrix;

// A disc group at (run, position): its four corner grains, a whole-disc record and
// a few inner grains.
void add_disc(FilePair& f, std::int32_t run, std::int32_t position, std::int32_t shift) {
    const auto add = [&](std::int32_t grain, std::int32_t x, std::int32_t y) {
        f.add(RecordSpec{.run = run,
                         .position = position,
                         .grain = grain,
                         .x = x + shift,
                         .y = y - shift,
                         .dose = 3.25f + static_cast<float>(grain),
                         .point_count = 2});
    };
    add(1, 100, 500);
    add(10, 500, 500);
    f.add(RecordSpec{.run = run, .position = position, .grain = 0, .point_count = 4});
    add(91, 100, 100);
    add(100, 500, 100);
    add(45, 290, 320);
    add(56, 700, -100);  // beyond the matrix: clamped
}

// Two discs with groups, records without data, records of a disc that has no group
// (corrected with the group before), a NaN dose and an infinite one.
FilePair varied_file(BinRecordLayout layout) {
    FilePair f(layout);
    f.add(RecordSpec{.grain = 0, .point_count = 1});
    add_disc(f, 1, 1, 0);
    f.add(RecordSpec{.run = 1, .position = 1, .grain = 7, .point_count = 0});
    add_disc(f, 1, 2, 7);
    for (const std::int32_t grain : {3, 4, 5})
        f.add(RecordSpec{
            .run = 1, .position = 3, .grain = grain, .x = 200, .y = 250, .point_count = 1});
    f.add(RecordSpec{.run = 2, .position = 2, .grain = 8, .dose = std::nanf(""), .point_count = 1});
    f.add(RecordSpec{.run = 2, .position = 2, .grain = 9, .dose = -INFINITY, .point_count = 1});
    return f;
}

struct Parsed {
    std::vector<std::vector<std::string>> rows;
    std::string header;
};

Parsed parse_table(const std::string& text) {
    Parsed p;
    std::istringstream in(text);
    std::getline(in, p.header);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, ',');)
            fields.push_back(field);
        p.rows.push_back(fields);
    }
    return p;
}

float dose_in(const Bytes& file, BinRecordLayout layout, std::uint64_t offset) {
    Bytes copy(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + header_size(layout)));
    return BinRecordHeader(layout, copy.data()).DoseField();
}

bool same_float(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

class PassResults : public ::testing::TestWithParam<BinRecordLayout> {};

// The table names every record the pass multiplied, in file order, with the cell,
// the factor and both doses exactly as they stand in the two files; every other
// record is copied unchanged.
TEST_P(PassResults, FactorsTableAgreesWithTheCorrectedFile) {
    const BinRecordLayout layout = GetParam();
    const FilePair f = varied_file(layout);
    test::ScratchFolder dir;
    const auto input = dir / "v.bin";
    test::write_file(input, f.input());
    const CorrectionMatrix matrix = distinct_matrix();

    std::string table;
    const CorrectionOutcome outcome = correct_bin_file(
        input, matrix,
        CorrectionOptions{.factors = [&](const std::filesystem::path&, const FileIdentity&) {
            return [&](std::string_view chunk) { table += chunk; };
        }});
    ASSERT_EQ(outcome.kind, CorrectionOutcome::Kind::Corrected);
    const Bytes output = test::read_file(outcome.output);
    const Parsed p = parse_table(table);
    EXPECT_EQ(p.header,
              "record,offset,run,set,position,grain,x,y,row,column,factor,dose_before,dose_after");
    EXPECT_EQ(table.back(), '\n');
    EXPECT_EQ(table.find('\r'), std::string::npos);

    // Walk the input's records and match them with the table's lines.
    std::size_t line = 0;
    std::uint64_t index = 0, corrected = 0, unchanged = 0;
    for (std::uint64_t at = 0; at < f.input().size(); ++index) {
        Bytes in_header(f.input().begin() + static_cast<std::ptrdiff_t>(at),
                        f.input().begin() + static_cast<std::ptrdiff_t>(at + header_size(layout)));
        const BinRecordHeader h(layout, in_header.data());
        const std::uint64_t next =
            at + header_size(layout) + static_cast<std::uint64_t>(h.DataBlockLength());
        if (h.Grain() == 0 || h.PointCount() == 0) {
            ++unchanged;
            EXPECT_TRUE(std::equal(f.input().begin() + static_cast<std::ptrdiff_t>(at),
                                   f.input().begin() + static_cast<std::ptrdiff_t>(next),
                                   output.begin() + static_cast<std::ptrdiff_t>(at)))
                << "record " << index;
            at = next;
            continue;
        }
        ++corrected;
        ASSERT_LT(line, p.rows.size());
        const std::vector<std::string>& r = p.rows[line++];
        ASSERT_EQ(r.size(), 13u);
        EXPECT_EQ(r[0], std::to_string(index));
        EXPECT_EQ(r[1], std::to_string(at));
        EXPECT_EQ(r[2], std::to_string(h.Run()));
        EXPECT_EQ(r[3], std::to_string(h.Set()));
        EXPECT_EQ(r[4], std::to_string(h.Position()));
        EXPECT_EQ(r[5], std::to_string(h.Grain()));
        EXPECT_EQ(r[6], std::to_string(h.XCoord()));
        EXPECT_EQ(r[7], std::to_string(h.YCoord()));
        const int row = std::stoi(r[8]), column = std::stoi(r[9]);
        ASSERT_TRUE(row >= 0 && row < kMatrixSize && column >= 0 && column < kMatrixSize);
        // Each number reads back to exactly what was used and stored.
        EXPECT_EQ(std::strtod(r[10].c_str(), nullptr),
                  matrix[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
        EXPECT_TRUE(same_float(std::strtof(r[11].c_str(), nullptr), h.DoseField())) << r[11];
        EXPECT_TRUE(same_float(std::strtof(r[12].c_str(), nullptr), dose_in(output, layout, at)))
            << r[12];
        at = next;
    }
    EXPECT_EQ(line, p.rows.size());
    EXPECT_EQ(outcome.counts.corrected, corrected);
    EXPECT_EQ(outcome.counts.unchanged, unchanged);
    EXPECT_EQ(outcome.counts.groups, 2u);
    // The doses that are no finite number keep spellings that CSV readers take.
    EXPECT_NE(table.find(",NaN,NaN\n"), std::string::npos);
    EXPECT_NE(table.find(",-Inf,-Inf\n"), std::string::npos);
}

// Records of a disc without a group of its own take the geometry in force, and the
// pass says so, counted per disc and per group whose geometry they took.
TEST_P(PassResults, RecordsCorrectedWithAnotherDiscsGeometryAreCounted) {
    const FilePair f = varied_file(GetParam());
    test::ScratchFolder dir;
    test::write_file(dir / "v.bin", f.input());
    const CorrectionOutcome outcome =
        correct_bin_file(dir / "v.bin", distinct_matrix(), CorrectionOptions{});
    ASSERT_EQ(outcome.borrowed_geometry.size(), 2u);
    const BorrowedGeometry& first = outcome.borrowed_geometry[0];
    EXPECT_EQ(first.records, (DiscKey{1, 1, 3}));
    EXPECT_EQ(first.group, (DiscKey{1, 1, 2}));
    EXPECT_EQ(first.count, 3u);
    EXPECT_EQ(outcome.borrowed_geometry[1].records, (DiscKey{2, 1, 2}));
    EXPECT_EQ(outcome.borrowed_geometry[1].count, 2u);
    EXPECT_EQ(msg::borrowed_geometry(first),
              "run 1, set 1, position 3: 3 single-grain records corrected with the geometry of "
              "run 1, set 1, position 2 (disc group at byte " +
                  std::to_string(first.group_offset) + "); their own disc has no disc group there");
    EXPECT_EQ(msg::pass_summary(outcome.counts),
              "17 single-grain records corrected in 2 disc groups, 4 records copied unchanged");
    EXPECT_EQ(msg::pass_summary(PassCounts{1, 1, 1}),
              "1 single-grain record corrected in 1 disc group, 1 record copied unchanged");
}

// The pass over bytes in memory writes what it writes to a file, and tells those
// who watch every group it accepts and every record it corrects.
TEST_P(PassResults, MemorySourceAndSinkGiveTheFilesBytes) {
    const FilePair f = varied_file(GetParam());
    test::ScratchFolder dir;
    test::write_file(dir / "v.bin", f.input());
    const CorrectionMatrix matrix = distinct_matrix();
    const CorrectionOutcome from_file =
        correct_bin_file(dir / "v.bin", matrix, CorrectionOptions{.statistics = true});

    const MemorySource source(f.input());
    MemorySink sink;
    std::vector<DiscKey> groups;
    std::uint64_t watched = 0;
    CorrectionOptions options{.statistics = true};
    options.watch.group = [&](const DiscGroup& g, const DiscGeometry&) { groups.push_back(g.key); };
    options.watch.corrected = [&](const BinRecordHeader&, MatrixCell) { ++watched; };
    const CorrectionOutcome in_memory = correct_records(
        source, [&](BinRecordLayout) { return PassOutputs{.corrected = &sink}; }, matrix, options,
        (dir / "v.bin").string());
    ASSERT_EQ(in_memory.kind, CorrectionOutcome::Kind::Corrected);
    EXPECT_EQ(sink.bytes, test::read_file(from_file.output));
    EXPECT_EQ(in_memory.report, from_file.report);
    EXPECT_EQ(in_memory.statistics.positions.size(), 2u);
    EXPECT_EQ(groups, (std::vector<DiscKey>{{1, 1, 1}, {1, 1, 2}}));
    EXPECT_EQ(watched, in_memory.counts.corrected);
}

// Bytes in memory of which every read arrives late: asked the first time, it throws
// BytesPending, as a browser's file does before its slice has come.
class LateSource final : public ByteSource {
  public:
    explicit LateSource(const Bytes& bytes) : memory_(bytes) {}
    std::uint64_t size() const override { return memory_.size(); }
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override {
        pended_ = !pended_;
        if (pended_) {
            ++pauses;
            throw BytesPending{};
        }
        memory_.read_exact(offset, destination, n);
    }
    mutable int pauses = 0;

  private:
    MemorySource memory_;
    mutable bool pended_ = false;
};

struct SinkEnd {
    CorrectionOutcome outcome;
    Bytes corrected;
    std::string factors;
    std::string error;
};

// A pass to memory with statistics and factors; with a late source, run on after
// every pause.
SinkEnd pass_to_memory(const ByteSource& source, bool resumed) {
    SinkEnd end;
    MemorySink sink;
    const CorrectionOptions options{.statistics = true};
    const CorrectionMatrix matrix = distinct_matrix();
    try {
        // The run ends (its writer with it) before the sink is looked at.
        CorrectionRun run(
            source,
            [&](BinRecordLayout) {
                return PassOutputs{.corrected = &sink,
                                   .factors = [&](std::string_view t) { end.factors += t; }};
            },
            matrix, options, "late.bin");
        for (;;) {
            try {
                end.outcome = run.run();
                break;
            } catch (const BytesPending&) {
                if (!resumed) throw;
            }
        }
    } catch (const RunError& e) {
        end.error = located_message(e);
    }
    end.corrected = std::move(sink.bytes);
    return end;
}

// A pass that stops at every read for want of bytes and goes on ends exactly as one
// that had them all: the same bytes, report, table and counts, and a file cut short
// fails at the same byte. The wide disc's group is larger than the pass's buffer, so
// its look-ahead reads far ahead and the walk comes back for it.
TEST_P(PassResults, BytesThatArriveLateGiveTheSameEnd) {
    FilePair f = varied_file(GetParam());
    for (std::int32_t i = 0; i < 25; ++i) {
        const std::int32_t grain = i < 4 ? std::array{1, 10, 91, 100}[i] : 20 + i;
        f.add(RecordSpec{.run = 3,
                         .position = 4,
                         .grain = grain,
                         .x = 100 + 16 * i,
                         .y = 500 - 16 * i,
                         .point_count = 15000});
    }
    for (const bool cut : {false, true}) {
        Bytes input = f.input();
        if (cut) input.resize(input.size() - 7);
        const SinkEnd at_once = pass_to_memory(MemorySource(input), false);
        const LateSource late(input);
        const SinkEnd resumed = pass_to_memory(late, true);
        SCOPED_TRACE(cut ? "cut short" : "whole");
        // Every read pends once; how many reads the file takes depends on the build's
        // buffer sizes (the WebAssembly build reads in larger slices).
        EXPECT_GE(late.pauses, 3);
        EXPECT_EQ(resumed.error, at_once.error);
        // A failed pass's outputs are thrown away, whatever they got.
        if (!cut) {
            EXPECT_EQ(resumed.corrected, at_once.corrected);
            EXPECT_EQ(resumed.factors, at_once.factors);
        }
        EXPECT_EQ(resumed.outcome.report, at_once.outcome.report);
        EXPECT_EQ(msg::pass_summary(resumed.outcome.counts),
                  msg::pass_summary(at_once.outcome.counts));
        if (cut) {
            EXPECT_NE(at_once.error.find("Stream read error"), std::string::npos);
        } else {
            EXPECT_EQ(at_once.outcome.kind, CorrectionOutcome::Kind::Corrected);
            EXPECT_EQ(at_once.corrected.size(), input.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, PassResults,
                         ::testing::Values(BinRecordLayout::Header272, BinRecordLayout::Header447,
                                           BinRecordLayout::Header507));

FilePair one_disc_file(BinRecordLayout layout) {
    FilePair f(layout);
    add_disc(f, 1, 1, 0);
    return f;
}

// Wherever the output's name leads to the input itself, nothing is written and both
// files stay as they were: a symbolic link either way, or a hard link.
TEST(OutputSafety, TheInputIsNeverReplacedByItsCorrectedCopy) {
    const FilePair f = one_disc_file(BinRecordLayout::Header272);
    const CorrectionMatrix matrix = distinct_matrix();
    const std::string link_kinds[] = {"input links to output", "output links to input",
                                      "hard link"};
    for (const std::string& kind : link_kinds) {
        test::ScratchFolder dir;
        const auto input = dir / "real.bin";
        const auto output = dir / "real_UniCorr.BIN";
        if (kind == "input links to output") {
            test::write_file(output, f.input());
            std::filesystem::create_symlink(output, input);
        } else if (kind == "output links to input") {
            test::write_file(input, f.input());
            std::filesystem::create_symlink(input, output);
        } else {
            test::write_file(input, f.input());
            std::filesystem::create_hard_link(input, output);
        }
        const std::set<std::string> before = dir.names();
        try {
            correct_bin_file(input, matrix, CorrectionOptions{});
            ADD_FAILURE() << kind << ": corrected";
        } catch (const RunError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot create file \"" + output.string() + "\". It is the input file")
                << kind;
        }
        EXPECT_EQ(test::read_file(input), f.input()) << kind;
        EXPECT_EQ(test::read_file(output), f.input()) << kind;
        EXPECT_EQ(dir.names(), before) << kind;
    }
}

// A link made while the pass runs is caught before the corrected file is put in place.
TEST(OutputSafety, ALinkMadeDuringThePassIsCaughtBeforeTheRename) {
    FilePair f(BinRecordLayout::Header507);
    for (int run = 1; run <= 3000; ++run)  // several MiB: progress is reported on the way
        add_disc(f, run, 1, run % 5);
    test::ScratchFolder dir;
    const auto input = dir / "real.bin";
    const auto output = dir / "real_UniCorr.binx";
    test::write_file(input, f.input());
    bool linked = false;
    try {
        correct_bin_file(input, distinct_matrix(),
                         CorrectionOptions{.progress = [&](std::uint64_t, std::uint64_t) {
                             if (!linked) std::filesystem::create_hard_link(input, output);
                             linked = true;
                         }});
        ADD_FAILURE() << "corrected";
    } catch (const RunError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + output.string() + "\". It is the input file");
    }
    ASSERT_TRUE(linked);
    EXPECT_EQ(test::read_file(input), f.input());
    EXPECT_EQ(dir.names(), (std::set<std::string>{"real.bin", "real_UniCorr.binx"}));
}

bool folder_takes_unnamed_files(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A pass killed midway (as by kill -9 or a power cut) leaves the folder as it was:
// the corrected copy has no name until it is complete.
TEST(OutputSafety, AKilledPassLeavesNothingBehind) {
    test::ScratchFolder dir;
    if (!folder_takes_unnamed_files(dir.path())) GTEST_SKIP() << "no O_TMPFILE here";
    FilePair f(BinRecordLayout::Header447);
    for (int run = 1; run <= 4000; ++run)
        add_disc(f, run, 2, run % 7);
    const auto input = dir / "big.binx";
    test::write_file(input, f.input());
    test::write_file(dir / "big_UniCorr.binx", test::text_bytes("earlier"));
    const std::set<std::string> before = dir.names();

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed at the first progress report, with buffers already written out.
        correct_bin_file(input, distinct_matrix(),
                         CorrectionOptions{.progress = [](std::uint64_t done, std::uint64_t) {
                             if (done > 0) ::raise(SIGKILL);
                         }});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(test::read_file(dir / "big_UniCorr.binx"), test::text_bytes("earlier"));
    EXPECT_EQ(test::read_file(input), f.input());
}

}  // namespace
}  // namespace kalvenor
