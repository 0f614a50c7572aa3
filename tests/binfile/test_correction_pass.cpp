// The correction pass end to end: files of every layout built record by record,
// corrected, and compared byte for byte with the file the rules call for.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <random>

#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "binfile/record_header.hpp"
#include "runtime/bit_cast.hpp"
#include "runtime/run_error.hpp"
#include "stats/disc_pos.hpp"
#include "stats/statistics_report.hpp"
#include "tests/support/distinct_matrix.hpp"
#include "tests/support/error_capture.hpp"
#include "tests/support/file_pair.hpp"
#include "tests/support/files.hpp"
#include "tests/support/other_user.hpp"

namespace kalvenor {
namespace {

using demo::RecordSpec;
using test::Bytes;
using test::distinct_matrix;
using test::FilePair;
using test::ScratchFolder;
using test::times_cell;
using Kind = CorrectionOutcome::Kind;

constexpr BinRecordLayout k272 = BinRecordLayout::Header272;
constexpr BinRecordLayout k447 = BinRecordLayout::Header447;
constexpr BinRecordLayout k507 = BinRecordLayout::Header507;

// Leaves the other options at their defaults. Tests that need a progress callback or a decimal
// separator call correct_bin_file themselves.
CorrectionOutcome correct(const std::filesystem::path& file, const CorrectionMatrix& m,
                          bool statistics = false) {
    return correct_bin_file(file, m, CorrectionOptions{.statistics = statistics});
}

// Byte for byte, with the first differing offset named.
void expect_same_bytes(const Bytes& actual, const Bytes& expected) {
    // The sizes must match before the comparison: std::mismatch is given no end for `expected` and
    // would read past it if `actual` were longer. A failed ASSERT leaves only this helper, so the
    // calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    const auto diff = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_TRUE(diff.first == actual.end())
        << "first difference at byte " << (diff.first - actual.begin());
}

// The default of 5 points matters: a record without points keeps its dose, so a grain meant to be
// corrected needs a count above 0. With 4 bytes a point it also fixes the record size, 507 + 20 =
// 527 bytes in the longest layout, on which the byte offsets in the failure messages rest.
RecordSpec grain_record(DiscKey key, std::int32_t g, std::int32_t x, std::int32_t y,
                        float dose = 10.0f, std::int32_t points = 5) {
    return RecordSpec{.run = key.run,
                      .set = key.set,
                      .position = key.position,
                      .grain = g,
                      .x = x,
                      .y = y,
                      .dose = dose,
                      .point_count = points};
}

// The four corners of the worked disc, shifted by dx.
void add_square_disc(FilePair& f, DiscKey key, const CorrectionMatrix& m, int dx = 0) {
    // Corner spacing is 400 and the centre (300 + dx, 300), so the scale is 63.78 / 400 = 0.15945
    // cells per unit. Grain 1 lies 200 above and 200 left of the centre: 59 - 31.89 = 27.11, which
    // gives row 27 and column 27. The opposite side gives 90.89, hence 91. Shifting by dx moves
    // the centre along, so the cells stay the same.
    f.add(grain_record(key, 1, 100 + dx, 500, 10.0f), times_cell(10.0f, m, 27, 27));
    f.add(grain_record(key, 10, 500 + dx, 500, 2.5f), times_cell(2.5f, m, 27, 91));
    f.add(grain_record(key, 91, 100 + dx, 100, 3.0f), times_cell(3.0f, m, 91, 27));
    f.add(grain_record(key, 100, 500 + dx, 100, 7.0f), times_cell(7.0f, m, 91, 91));
}

// Input and expected output are built side by side: `add` with one argument expects the record
// unchanged, with a second argument it expects that dose in the output.
TEST(CorrectionPass, WorkedDiscInEveryVersion) {
    CorrectionMatrix m = distinct_matrix();
    // The centre cell gets a round factor so that one expected dose can be written as a plain
    // number: 10 * 1.05 = 10.5 for grain 50.
    m[59][59] = 1.05;
    struct Case {
        std::uint16_t version;
        BinRecordLayout layout;
        std::string suffix;
    };
    // The version decides the record layout, and the layout decides the extension: versions 3 and
    // 4 give .BIN, versions 6 to 8 give .binx, whatever the input was called.
    for (const Case& c : {Case{3, k272, "_UniCorr.BIN"}, Case{4, k272, "_UniCorr.BIN"},
                          Case{6, k447, "_UniCorr.binx"}, Case{7, k447, "_UniCorr.binx"},
                          Case{8, k507, "_UniCorr.binx"}}) {
        SCOPED_TRACE(c.version);
        ScratchFolder dir;
        FilePair f(c.layout, c.version);
        const DiscKey disc1{1, 1, 1}, disc2{1, 1, 2}, disc3{2, 3, 4};
        f.add(RecordSpec{.grain = 0, .dose = 4.0f, .point_count = 10});  // whole disc, before
        f.add(grain_record(disc1, 1, 100, 500, 10.0f), times_cell(10.0f, m, 27, 27));
        // Grain 0 shares the disc's key but is no grain position: it must neither end the group
        // nor have its dose changed.
        f.add(grain_record(disc1, 0, 0, 0, 9.0f, 4));  // whole disc within the group
        f.add(grain_record(disc1, 50, 300, 300, 10.0f), 10.5f);
        f.add(grain_record(disc1, 10, 500, 500, 2.5f), times_cell(2.5f, m, 27, 91));
        // 400 right of the centre gives 63.78 + 59 = 122.78, rounded to 123 and clamped to the
        // last column, 118.
        f.add(grain_record(disc1, 55, 700, 300, 1.0f, 1), times_cell(1.0f, m, 59, 118));
        // At the centre this dose would become 8.4 if the point count were not looked at.
        f.add(grain_record(disc1, 60, 300, 300, 8.0f, 0));  // no data: unchanged
        f.add(grain_record(disc1, 91, 100, 100, 3.0f), times_cell(3.0f, m, 91, 27));
        f.add(grain_record(disc1, 100, 500, 100, 7.0f), times_cell(7.0f, m, 91, 91));
        // A disc without a grain-1 record uses the geometry before it.
        f.add(grain_record(disc2, 0, 0, 0, 9.0f, 3));
        // With disc 1's centre still in force, 200 above it gives row 27 and column 59. Taking the
        // geometry from this lone grain would be impossible, as the corners are not there.
        f.add(grain_record(disc2, 7, 300, 500, 6.0f), times_cell(6.0f, m, 27, 59));
        // The last group runs to the end of the file.
        add_square_disc(f, disc3, m, 1000);
        // Sits at the centre of the shifted disc, so it reaches cell 59, 59 only if grain 1 of
        // this disc replaced the earlier geometry. With the old centre it would land in the last
        // column.
        f.add(grain_record(disc3, 33, 1300, 300, 2.0f), times_cell(2.0f, m, 59, 59));

        const auto input = dir / "run1.bin";
        test::write_file(input, f.input());
        const CorrectionOutcome outcome = correct(input, m);
        ASSERT_EQ(outcome.kind, Kind::Corrected);
        EXPECT_EQ(outcome.version, c.version);
        EXPECT_EQ(outcome.output, dir / ("run1" + c.suffix));
        expect_same_bytes(test::read_file(outcome.output), f.expected());
        expect_same_bytes(test::read_file(input), f.input());
        // The exact folder listing also shows that no temporary file is left behind.
        EXPECT_EQ(dir.names(), (std::set<std::string>{"run1.bin", "run1" + c.suffix}));
    }
}

TEST(CorrectionPass, OutputName) {
    struct Case {
        std::string input;
        BinRecordLayout layout;
        std::string output;
    };
    // Only the last extension of the file name is replaced, and a dot in a folder name does not
    // count. A name that is nothing but an extension, such as .bin, loses it entirely, which
    // differs from std::filesystem, where .bin is a stem without an extension.
    for (const Case& c : {Case{"/d/run1.bin", k272, "/d/run1_UniCorr.BIN"},
                          Case{"/d/a.b.binx", k447, "/d/a.b_UniCorr.binx"},
                          Case{"/d/run1.bin", k507, "/d/run1_UniCorr.binx"},
                          Case{"/d.x/run1", k272, "/d.x/run1_UniCorr.BIN"},
                          Case{"/d/.bin", k507, "/d/_UniCorr.binx"}}) {
        EXPECT_EQ(corrected_file_path(c.input, c.layout), c.output) << c.input;
    }
}

// With no grain in the file, no geometry is ever set up and the matrix plays no part, so the
// output must equal the input, including the record with a point count of 0.
TEST(CorrectionPass, WholeDiscRecordsOnlyAreCopied) {
    ScratchFolder dir;
    FilePair f(k507);
    for (int i = 0; i < 5; ++i)
        f.add(RecordSpec{.position = i + 1, .grain = 0, .point_count = i * 7});
    test::write_file(dir / "w.binx", f.input());
    const CorrectionOutcome outcome = correct(dir / "w.binx", CorrectionMatrix{});
    ASSERT_EQ(outcome.kind, Kind::Corrected);
    expect_same_bytes(test::read_file(outcome.output), f.input());
}

TEST(CorrectionPass, NanDoses) {
    // A quiet NaN stays byte for byte; a signalling one is an invalid operation.
    const CorrectionMatrix m = distinct_matrix();
    // The two patterns differ in the top mantissa bit, which marks a NaN as quiet when set:
    // 0xFFC12345 has it, 0x7F812345 does not.
    for (const auto& [bits, fails] : {std::pair{std::uint32_t{0xFFC12345}, false},
                                      std::pair{std::uint32_t{0x7F812345}, true}}) {
        ScratchFolder dir;
        FilePair f(k447);
        add_square_disc(f, {1, 1, 1}, m);
        const float nan = bit_cast<float>(bits);
        // The NaN follows a complete set of corners, so a geometry is in force and the dose itself
        // is what decides the outcome. `at` keeps the record's offset, which the error must
        // report.
        const std::uint64_t at = f.add(grain_record({1, 1, 1}, 44, 300, 300, nan), nan);
        test::write_file(dir / "n.binx", f.input());
        if (fails) {
            try {
                correct(dir / "n.binx", m);
                ADD_FAILURE() << "no error";
            } catch (const RunError& e) {
                EXPECT_STREQ(e.what(), "Invalid floating point operation");
                EXPECT_EQ(e.offset, at);
            }
            EXPECT_EQ(dir.names(), std::set<std::string>{"n.binx"});
        } else {
            // Comparing bytes is essential here: a NaN never equals itself, and a changed payload
            // would otherwise go unnoticed.
            expect_same_bytes(test::read_file(correct(dir / "n.binx", m).output), f.expected());
        }
    }
}

// --- many discs, turned and shifted, crossing every buffer boundary ---------------

// The geometry rules, written out again on their own.
struct Reference {
    double spacing;
    int cx, cy;
};

// Corners come in the order 1, 10, 91, 100. The spacing is the mean of the two row sides averaged
// with the mean of the two column sides, which for a true square is just its side. The 64-bit
// differences keep this reference free of the 32-bit overflow that the pass reports as an error.
Reference reference_geometry(const std::array<std::pair<int, int>, 4>& c) {
    auto side = [](std::pair<int, int> a, std::pair<int, int> b) {
        const std::int64_t dx = a.first - b.first, dy = a.second - b.second;
        return std::sqrt(static_cast<double>(dx * dx + dy * dy));
    };
    const double m1 = (side(c[0], c[1]) + side(c[2], c[3])) / 2;
    const double m2 = (side(c[0], c[2]) + side(c[1], c[3])) / 2;
    const int sx = c[0].first + c[1].first + c[2].first + c[3].first;
    const int sy = c[0].second + c[1].second + c[2].second + c[3].second;
    // nearbyint in the default rounding mode takes halves to the even number: a sum of 1202 gives
    // 300.5 and so 300, while 1206 gives 301.5 and so 302.
    return {(m1 + m2) / 2, static_cast<int>(std::nearbyint(sx / 4.0)),
            static_cast<int>(std::nearbyint(sy / 4.0))};
}

// Rows count downwards while y grows upwards, hence cy - y for the row but x - cx for the column.
// Rounding comes before clamping to 0..118. The spacing must not be 0.
std::pair<int, int> reference_cell(const Reference& g, int x, int y) {
    const double scale = 63.78 / g.spacing;
    const auto index = [](double v) {
        return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 118);
    };
    return {index(scale * (g.cy - y) + 59), index(scale * (x - g.cx) + 59)};
}

// Adds one disc measured in grain order with a whole-disc record after grain 1;
// `points` gives each record's data-block size. Returns the corners 1, 10, 91, 100.
std::array<std::pair<int, int>, 4> add_turned_disc(FilePair& f, DiscKey key, std::mt19937& rng,
                                                   const CorrectionMatrix& m,
                                                   const std::function<int()>& points) {
    std::uniform_real_distribution<double> turn(-0.2, 0.2), shift(-40, 40), pitch(40, 60);
    // The turn is in radians, at most about 11 degrees either way. The centre lies near (2000,
    // -1000), so negative coordinates are covered too.
    const double a = turn(rng), p = pitch(rng), cx = 2000 + shift(rng), cy = -1000 + shift(rng);
    std::array<std::pair<int, int>, 100> xy;
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            // Grain j * 10 + i + 1 sits in column i of row j, with offsets from -4.5 to 4.5
            // pitches around the centre. Row 0 has the largest v, which puts grain 1 at the top
            // left before the turn.
            const double u = (i - 4.5) * p, v = (4.5 - j) * p;
            xy[j * 10 + i] = {
                static_cast<int>(std::lround(cx + u * std::cos(a) - v * std::sin(a))),
                static_cast<int>(std::lround(cy + u * std::sin(a) + v * std::cos(a)))};
        }
    }
    // Uses the coordinates after rounding to integers, as those are what the records hold; the
    // ideal centre and pitch could give a neighbouring cell.
    const Reference g = reference_geometry({xy[0], xy[9], xy[90], xy[99]});
    std::uniform_real_distribution<float> dose(0.5f, 200.0f);
    for (int n = 1; n <= 100; ++n) {
        const auto [x, y] = xy[n - 1];
        const float d = dose(rng);
        // Called once for each record, and once more for the whole-disc record. When it draws from
        // the same generator, the order of the calls is part of the test data: moving one changes
        // the doses and sizes that follow.
        const int count = points();
        const auto [row, column] = reference_cell(g, x, y);
        // A count of 0 is a real case here, since the random sizes start at 0, and then the dose
        // has to stay as drawn.
        f.add(grain_record(key, n, x, y, d, count), count == 0 ? d : times_cell(d, m, row, column));
        if (n == 1) f.add(grain_record(key, 0, 0, 0, 1.0f, points()));
    }
    return {xy[0], xy[9], xy[90], xy[99]};
}

TEST(CorrectionPass, ManyDiscsAcrossBufferBoundaries) {
    const CorrectionMatrix m = distinct_matrix();
    for (const BinRecordLayout layout : {k272, k507}) {
        SCOPED_TRACE(static_cast<int>(layout));
        ScratchFolder dir;
        FilePair f(layout);
        // A fixed seed makes a failure repeatable.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> small(0, 800);
        for (int d = 0; d < 40; ++d) {
            // All 40 discs fall in run 1, because d / 48 stays 0, and take positions 1 to 40. No
            // two share a key, so their groups cannot run together.
            const DiscKey key{d / 48 + 1, d % 3 + 1, d % 48 + 1};
            // Disc 20 is longer than the buffer, so its look-ahead reads far ahead. (The
            // 272-byte layout's 16-bit RecordLength keeps its records shorter.)
            const int huge = d != 20 ? 0 : layout == k272 ? 16000 : 25000;
            // Disc 20 has 101 records of 100,507 bytes in the 507-byte layout, about 10 MB between
            // its first record and its last. Grain 100 has to be found across that distance before
            // grain 1 can be corrected.
            add_turned_disc(f, key, rng, m, [&] { return huge != 0 ? huge : small(rng); });
            // A data block longer than the buffer, outside any group.
            if (d == 30) f.add(RecordSpec{.position = 49, .grain = 0, .point_count = 65535});
            if (d == 31) {
                f.add(RecordSpec{
                    .position = 49, .grain = 0, .point_count = layout == k272 ? 60000 : 2'500'000});
            }
        }
        test::write_file(dir / "big.bin", f.input());
        std::vector<std::uint64_t> progress;
        const CorrectionOutcome outcome = correct_bin_file(
            dir / "big.bin", m,
            CorrectionOptions{.progress = [&](std::uint64_t done, std::uint64_t total) {
                // The total is the input's size on each call, not a record count.
                EXPECT_EQ(total, f.input().size());
                progress.push_back(done);
            }});
        ASSERT_EQ(outcome.kind, Kind::Corrected);
        expect_same_bytes(test::read_file(outcome.output), f.expected());
        ASSERT_GE(progress.size(), 2u);
        // Equal neighbours are allowed; what must not happen is a step back, for example after a
        // look-ahead has read further than the records already corrected.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), f.input().size());
    }
}

TEST(CorrectionPass, StatisticsReportOnTheDiscsOfThisPass) {
    const CorrectionMatrix m = distinct_matrix();
    ScratchFolder dir;
    FilePair f(k447);
    std::mt19937 rng(11);
    // Collects the expected discs in file order through the same report code. This checks that the
    // pass hands over the right values, not how the report calculates with them.
    DiscPosList expected;
    for (int run = 1; run <= 7; ++run) {
        for (const int position : {2, 5}) {
            const DiscKey key{run, 1 + run % 2, position};
            const auto c = add_turned_disc(f, key, rng, m, [] { return 3; });
            const Reference g = reference_geometry(c);
            // Only corners 1 and 100 are passed on, along with the spacing and the centre derived
            // from all four.
            AddDiscPos(expected, key.run, key.set, key.position, c[0].first, c[0].second,
                       c[3].first, c[3].second, g.spacing, g.cx, g.cy);
        }
    }
    test::write_file(dir / "s.binx", f.input());
    const std::string report = StatisticsReport(expected, (dir / "s.binx").string(), U',');
    ASSERT_NE(report.find("BIN file: " + (dir / "s.binx").string()), std::string::npos);

    // Twice, so that discs of an earlier pass would show.
    for (int pass = 0; pass < 2; ++pass) {
        const CorrectionOutcome outcome = correct_bin_file(
            dir / "s.binx", m, CorrectionOptions{.statistics = true, .decimal_separator = U','});
        ASSERT_EQ(outcome.kind, Kind::Corrected);
        EXPECT_EQ(outcome.report, report);
        expect_same_bytes(test::read_file(outcome.output), f.expected());
    }
    // Without the option the report stays empty, even straight after passes that made one.
    EXPECT_EQ(correct(dir / "s.binx", m).report, "");
}

// --- failures ------------------------------------------------------------------

struct Failure {
    std::string name;
    BinRecordLayout layout;
    std::function<void(FilePair&, std::uint64_t& at)> build;  // sets `at` where it fails
    // The run-time error's text; for the incomplete-disc-group outcome, what follows
    // its fixed text (the disc and its odd reference grains).
    std::string message;
    bool statistics = false;
    std::uint16_t version = 0;
    bool incomplete = false;
};

// A complete disc first, so that every failure comes after output was written.
void good_disc(FilePair& f) {
    // Five records of 5 points each, so what follows starts at a known byte: 5 * 292 = 1460 with
    // the 272-byte header, 5 * 467 = 2335 with 447 and 5 * 527 = 2635 with 507. It also leaves a
    // valid geometry in force.
    add_square_disc(f, {9, 9, 9}, distinct_matrix());
    f.add(grain_record({9, 9, 9}, 20, 300, 300));
}

std::vector<Failure> failures() {
    const DiscKey k{1, 2, 3};
    // Writes grain 1 and the other corners except `left_out`; 0 leaves none out. `at` is set to
    // grain 1, because an incomplete group is reported at the record that opens it.
    auto corners_but = [k](FilePair& f, std::int32_t left_out, std::uint64_t& at) {
        at = f.add(grain_record(k, 1, 100, 500));
        for (const std::int32_t g : {10, 91, 100})
            if (g != left_out) f.add(grain_record(k, g, g * 5, 100));
    };
    return {
        {"grain 91 missing", k507,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             corners_but(f, 91, at);
             // Belongs to the same disc, so the search for corners goes on past it and ends only
             // at the record with position 4.
             f.add(grain_record(k, 50, 300, 300));
             f.add(grain_record({1, 2, 4}, 91, 100, 100));  // another disc's grain 91
         },
         " (run 1, set 2, position 3: grain 91 missing)", false, 0, true},
        {"grain 1 twice", k272,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             corners_but(f, 0, at);
             f.add(grain_record(k, 1, 100, 500));
         },
         " (run 1, set 2, position 3: grain 1 2 times)", false, 0, true},
        {"single grain before any disc group", k447,
         [](FilePair& f, std::uint64_t& at) {
             f.add(RecordSpec{.grain = 0, .point_count = 3});
             // No grain 1 has come before, so there is no spacing to divide by. good_disc is left
             // out on purpose: its geometry would let this grain through.
             at = f.add(grain_record({5, 5, 5}, 7, 300, 300));
         },
         "Floating point division by zero"},
        {"corners on one point", k507,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             at = f.add(grain_record(k, 1, 0, 0));  // the first record to be corrected
             for (const std::int32_t g : {10, 91, 100})
                 f.add(grain_record(k, g, 0, 0));
         },
         "Floating point division by zero"},
        {"squares overflow", k447,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             // The x difference is 65535, whose square, 4294836225, does not fit a signed 32-bit
             // integer. The coordinates themselves are at the ends of the 16-bit range.
             at = f.add(grain_record(k, 1, -32768, 0));
             f.add(grain_record(k, 10, 32767, 0));
             f.add(grain_record(k, 91, 0, 0));
             f.add(grain_record(k, 100, 0, 0));
         },
         "Integer overflow"},
        {"grain 1 and 100 share x, with statistics", k507,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             // The corners give a usable spacing, so correction alone succeeds; it is the
             // statistics that divide by the x difference of grains 1 and 100, here 0.
             at = f.add(grain_record(k, 1, 100, 500));
             f.add(grain_record(k, 10, 500, 500));
             f.add(grain_record(k, 91, 100, 100));
             f.add(grain_record(k, 100, 100, 100));
         },
         "Floating point division by zero", true},
        {"header cut short", k272,
         [](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             // The failure is placed at the start of the broken record, which is one byte short of
             // a full header.
             at = f.input().size();
             f.add_bytes(Bytes(271, 4));
         },
         "Stream read error"},
        {"data block cut short", k507,
         [](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             // Ten points need 40 bytes, and 39 are there. The offset is that of the record, not
             // of its data block.
             at = f.add(RecordSpec{.grain = 0, .point_count = 10, .data_bytes = 39});
         },
         "Stream read error"},
        {"look-ahead reaches a cut header", k447,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             f.add(grain_record(k, 1, 100, 500));
             // Grain 1 starts the search for the other corners, but the error must name the record
             // where reading failed, not grain 1.
             at = f.input().size();
             f.add_bytes(Bytes(446, 7));
         },
         "Stream read error"},
        {"negative PointCount", k447,
         [](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             at = f.add(RecordSpec{.grain = 0, .point_count = -1, .record_length = 447});
         },
         "Invalid record at byte 2335: PointCount -1 is negative"},
        {"region-of-interest record", k507,
         [](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             // Two points account for 507 + 2 * 4 = 515 bytes. The record's length agrees with the
             // bytes present, yet it is refused because it does not follow from the point count.
             at = f.add(RecordSpec{.grain = 0,
                                   .point_count = 2,
                                   .record_length = 507 + 504 * 2,
                                   .data_bytes = 504 * 2});
         },
         "Invalid record at byte 2635: RecordLength 1515 does not match PointCount 2 "
         "(expected 515)"},
        {"RecordLength 0 met in a look-ahead", k507,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             f.add(grain_record(k, 1, 100, 500));
             // Starts at 2635 + 527 = 3162. A length of 0 has to be refused during the search as
             // well, since stepping forward by it would never leave the record.
             at = f.add(RecordSpec{.grain = 0, .point_count = 0, .record_length = 0});
         },
         "Invalid record at byte 3162: RecordLength 0 does not match PointCount 0 "
         "(expected 507)"},
        {"272-byte RecordLength below the header in a group", k272,
         [=](FilePair& f, std::uint64_t& at) {
             good_disc(f);
             f.add(grain_record(k, 1, 100, 500));
             RecordSpec short_length = grain_record(k, 0, 0, 0, 1.0f, 1);
             // One point calls for 272 + 4 = 276 bytes. A length of 100 would put the next record
             // inside this header.
             short_length.record_length = 100;
             at = f.add(short_length);
         },
         "Invalid record at byte 1752: RecordLength 100 does not match PointCount 1 (expected "
         "276)"},
    };
}

TEST(CorrectionPass, FailuresLeaveNoOutputAndKeepAnOldOne) {
    for (const Failure& c : failures()) {
        SCOPED_TRACE(c.name);
        ScratchFolder dir;
        FilePair f(c.layout);
        std::uint64_t at = 0;
        c.build(f, at);
        const auto input = dir / "in.bin";
        test::write_file(input, f.input());
        const auto output = corrected_file_path(input, c.layout);
        const Bytes old_output = test::text_bytes("an earlier corrected file");
        // An earlier output is in place before the pass starts, so the checks below can tell an
        // untouched file from one that was removed or partly replaced.
        test::write_file(output, old_output);

        // A missing or repeated corner comes back as an outcome with the group's details; the
        // other failures are thrown as RunError. Both must leave the folder in the same state.
        if (c.incomplete) {
            const CorrectionOutcome outcome = correct(input, distinct_matrix(), c.statistics);
            EXPECT_EQ(outcome.kind, Kind::IncompleteDiscGroup);
            EXPECT_EQ(outcome.group_offset, at);
            EXPECT_EQ(msg::incomplete_disc_group(outcome.incomplete_group),
                      std::string(msg::kIncompleteDiscGroup) + c.message);
        } else {
            try {
                correct(input, distinct_matrix(), c.statistics);
                ADD_FAILURE() << "no error";
            } catch (const RunError& e) {
                EXPECT_EQ(e.what(), c.message);
                EXPECT_EQ(e.offset, at);
            }
        }
        EXPECT_EQ(dir.names(), (std::set<std::string>{"in.bin", output.filename().string()}));
        EXPECT_EQ(test::read_file(output), old_output);
        EXPECT_EQ(test::read_file(input), f.input());
    }
}

TEST(CorrectionPass, SharedXIsNoErrorWithoutStatistics) {
    ScratchFolder dir;
    FilePair f(k507);
    const DiscKey k{1, 1, 1};
    const CorrectionMatrix m = distinct_matrix();
    const std::array<std::pair<int, int>, 4> corners{
        {{100, 500}, {500, 500}, {100, 100}, {100, 100}}};
    // Corners 91 and 100 coincide, giving sides 400, 0, 400 and 565.69, a spacing of 341.42 and
    // the centre (200, 300). Grain 1 then falls at 21.64 and 40.32, that is row 22, column 40.
    const Reference g = reference_geometry(corners);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto [x, y] = corners[i];
        const auto [row, column] = reference_cell(g, x, y);
        f.add(grain_record(k, std::array{1, 10, 91, 100}[i], x, y),
              times_cell(10.0f, m, row, column));
    }
    test::write_file(dir / "x.binx", f.input());
    expect_same_bytes(test::read_file(correct(dir / "x.binx", m).output), f.expected());
}

TEST(CorrectionPass, FilesThatCannotBeRead) {
    ScratchFolder dir;
    test::write_file(dir / "one.bin", Bytes{4});
    test::write_file(dir / "v5.bin", Bytes{5, 0, 1, 2});
    // The version is two bytes, low byte first: 3 + 1 * 256 = 259. Reading the low byte alone
    // would take this for a version 3 file.
    test::write_file(dir / "v259.bin", Bytes{3, 1, 1, 2});
    std::filesystem::create_directory(dir / "folder.bin");
    const std::string d = dir.path().string();
    struct Case {
        std::string file;
        std::string message;
    };
    for (const Case& c :
         {Case{"one.bin", "Stream read error"},
          Case{"missing.bin",
               "Cannot open file \"" + d + "/missing.bin\". No such file or directory"},
          Case{"folder.bin", "Cannot open file \"" + d + "/folder.bin\". Is a directory"}}) {
        EXPECT_EQ(test::error_of([&] { correct(dir / c.file, CorrectionMatrix{}); }), c.message);
    }
    for (const auto& [file, version] : {std::pair{"v5.bin", 5}, std::pair{"v259.bin", 259}}) {
        const CorrectionOutcome outcome = correct(dir / file, CorrectionMatrix{});
        EXPECT_EQ(outcome.kind, Kind::UnsupportedVersion);
        EXPECT_EQ(outcome.version, version);
    }
    // None of these inputs may leave an output or temporary file, not even when the version was
    // read successfully.
    EXPECT_EQ(dir.names(), (std::set<std::string>{"one.bin", "v5.bin", "v259.bin", "folder.bin"}));
}

TEST(CorrectionPass, RelativePathIsMadeAbsolute) {
    ScratchFolder dir;
    FilePair f(k272);
    f.add(RecordSpec{.grain = 0, .point_count = 2});
    test::write_file(dir / "rel.bin", f.input());
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const CorrectionOutcome outcome = correct("rel.bin", CorrectionMatrix{});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(outcome.output, dir / "rel_UniCorr.BIN");
}

TEST(CorrectionPass, OutputThatCannotBeCreated) {
    ScratchFolder dir;
    FilePair f(k447);
    f.add(RecordSpec{.grain = 0, .point_count = 2});
    test::write_file(dir / "a.binx", f.input());
    const auto output = dir / "a_UniCorr.binx";

    // A folder in the way: the final rename fails, the folder stays.
    std::filesystem::create_directory(output);
    EXPECT_EQ(test::error_of([&] { correct(dir / "a.binx", CorrectionMatrix{}); }),
              "Cannot create file \"" + output.string() + "\". Is a directory");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.binx", "a_UniCorr.binx"}));
    std::filesystem::remove(output);

    // A folder the user may not write to, and an earlier output the user may not write
    // in a folder open to all: checked as another user, since root may write anything.
    const auto as_nobody = [&](const char* name) {
        SCOPED_TRACE(name);
        const std::string ended = test::as_ordinary_user(
            [&] { return test::error_of([&] { correct(dir / "a.binx", CorrectionMatrix{}); }); });
        EXPECT_EQ(ended, "Cannot create file \"" + output.string() + "\". Permission denied");
    };
    ::chmod(dir.path().c_str(), 0555);
    as_nobody("read-only folder");
    EXPECT_EQ(dir.names(), std::set<std::string>{"a.binx"});

    ::chmod(dir.path().c_str(), 0777);
    // Replacing a file by rename needs write permission on the folder only, so here the rename
    // would succeed. The refusal therefore has to come from a look at the old output's own
    // permissions.
    test::write_file(output, test::text_bytes("protected"));
    ::chmod(output.c_str(), 0444);
    as_nobody("read-only earlier output");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.binx", "a_UniCorr.binx"}));
    EXPECT_EQ(test::read_file(output), test::text_bytes("protected"));
}

TEST(CorrectionPass, WriteFailureLeavesNoOutput) {
    // A file-size limit makes the system refuse the writes past it.
    ScratchFolder dir;
    FilePair f(k507);
    for (int i = 0; i < 40; ++i)
        f.add(RecordSpec{.position = i, .grain = 0, .point_count = 10'000});
    test::write_file(dir / "w.binx", f.input());
    test::write_file(dir / "w_UniCorr.binx", test::text_bytes("old"));
    // The limit cannot be raised again by an ordinary user, so it is set in a child process and
    // the test program keeps its own. The signal is ignored there because SIGXFSZ would otherwise
    // kill the child instead of letting the write fail.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit is 1,048,576 bytes, while the output needs 40 * (507 + 40,000) = 1,620,280, so
        // some writes succeed before one is refused.
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit codes: 0 for the expected error, 2 for a RunError with another text, 1 when nothing
        // was thrown. Leaving through _exit keeps the child from running the test program's own
        // exit handlers.
        int code = 1;
        try {
            correct(dir / "w.binx", CorrectionMatrix{});
        } catch (const RunError& e) {
            code = std::string(e.what()) == "Stream write error" ? 0 : 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so WIFEXITED is checked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.names(), (std::set<std::string>{"w.binx", "w_UniCorr.binx"}));
    EXPECT_EQ(test::read_file(dir / "w_UniCorr.binx"), test::text_bytes("old"));
}

}  // namespace
}  // namespace kalvenor
