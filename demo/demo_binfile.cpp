/*
 * Generates synthetic measurement files as a stream of records, each a built header followed by
 * its curve data. write_demo_binfile walks a fixed plan and write_large_binfile a repeating one;
 * both hand each disc run to write_disc_run, which picks the curves and passes them to
 * write_record. Randomness is seeded from position, run, set and grain, so a record's curve does
 * not depend on what was written before it. Changing a seed or the order of random draws therefore
 * changes the generated bytes.
 */
#include "demo/demo_binfile.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/demo_disc.hpp"
#include "demo/demo_random.hpp"
#include "demo/record_builder.hpp"

namespace kalvenor::demo {

namespace {

constexpr std::int32_t kOslPoints = 50;
constexpr std::int32_t kIrslPoints = 100;
constexpr std::int32_t kTlPoints = 250;

// Photon counts with counting noise, as 4-byte little-endian values.
class CurveWriter {
  public:
    explicit CurveWriter(std::uint64_t seed) : random_(seed) {}

    // The noise grows with the square root of the expected count: at 100, a draw of 1.5 gives 115.
    // Expected must not be negative, and the result is held at zero because converting a negative
    // double to an unsigned integer is undefined.
    void add(double expected) {
        const double noisy = expected + std::sqrt(expected) * random_.normal();
        const auto counts = static_cast<std::uint32_t>(std::max(0.0, std::round(noisy)));
        // Shifting out the low byte first fixes the byte order whatever the host: 300 becomes 2C
        // 01 00 00 in hex.
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>((counts >> (8 * i)) & 0xFF));
        }
    }
    DemoRandom& random() { return random_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    DemoRandom random_;
    std::vector<std::uint8_t> bytes_;
};

// A decaying optically stimulated signal; most single grains are dim.
std::vector<std::uint8_t> decay_curve(std::uint64_t seed, std::int32_t points, bool bright) {
    CurveWriter w(seed);
    // This is the writer's own generator, so the curve's parameters and the noise draw from one
    // sequence.
    DemoRandom& r = w.random();
    const double background = r.uniform(3.0, 8.0);
    const double initial = bright ? r.uniform(300.0, 3000.0) : r.uniform(0.0, 30.0);
    // The signal falls by a constant factor per point: a decay constant of 2 points keeps about
    // 61% each time, one of 6 about 85%.
    const double step = std::exp(-1.0 / r.uniform(2.0, 6.0));
    double signal = initial;
    for (std::int32_t i = 0; i < points; ++i, signal *= step) {
        w.add(background + signal);
    }
    return w.bytes();
}

// A glow curve with two peaks over a rising thermal background.
std::vector<std::uint8_t> glow_curve(std::uint64_t seed) {
    CurveWriter w(seed);
    DemoRandom& r = w.random();
    const double low = r.uniform(2000.0, 6000.0);
    const double high = r.uniform(4000.0, 9000.0);
    for (std::int32_t i = 0; i < kTlPoints; ++i) {
        // The peaks are Gaussians centred on points 90 and 185, with widths of 18 and 24 points.
        // The background beneath them rises from 20 at point 0 to about 144 at point 249.
        const double a = (i - 90.0) / 18.0;
        const double b = (i - 185.0) / 24.0;
        w.add(20.0 + 0.002 * i * i + low * std::exp(-0.5 * a * a) + high * std::exp(-0.5 * b * b));
    }
    return w.bytes();
}

// spec is taken by value, so the sizes set here do not reach the caller, which reuses its own spec
// for the next grain. The point count follows from the data at 4 bytes a point: 200 bytes are 50
// points.
void write_record(ByteSink& out, BinRecordLayout layout, RecordSpec spec,
                  const std::vector<std::uint8_t>& data) {
    spec.point_count = static_cast<std::int32_t>(data.size() / 4);
    spec.data_bytes = 0;  // the builder writes the header; the curve follows
    const std::vector<std::uint8_t> header = build_record(layout, spec);
    out.write(header.data(), header.size());
    out.write(data.data(), data.size());
}

// Grain 0 seeds a whole-disc curve, 1 to 100 the single grains, and 101 the grain coordinates, so
// these uses stay apart. Dose is not part of the seed and does not shape the curve.
std::uint64_t seed_for(const DiscRun& d, std::int32_t grain) {
    return seed_of(static_cast<std::uint32_t>(d.position), static_cast<std::uint32_t>(d.run),
                   static_cast<std::uint32_t>(d.set), static_cast<std::uint32_t>(grain));
}

// Passes bytes on and counts them, so that a writer can stop at a size.
class CountingSink final : public ByteSink {
  public:
    explicit CountingSink(ByteSink& to) : to_(to) {}
    void write(const void* data, std::size_t n) override {
        to_.write(data, n);
        // Counted after the inner write, so a write that throws adds nothing.
        written_ += n;
    }
    std::uint64_t written() const { return written_; }

  private:
    ByteSink& to_;
    std::uint64_t written_ = 0;
};

}  // namespace

void write_disc_run(ByteSink& out, BinRecordLayout layout, std::uint16_t version,
                    const DiscRun& disc) {
    RecordSpec spec{.version = version,
                    .run = disc.run,
                    .set = disc.set,
                    .position = disc.position,
                    .dose = disc.dose};
    // The cast keeps the low 8 bits: run 197 at position 48 gives 1427, stored as 147.
    // Single-grain records replace this value in the loop below.
    spec.seed = static_cast<std::uint8_t>(disc.run * 7 + disc.position);
    if (disc.kind == DiscMeasurement::WholeDiscTl) {
        write_record(out, layout, spec, glow_curve(seed_for(disc, 0)));
        return;
    }
    if (disc.kind == DiscMeasurement::WholeDiscThenSingleGrain) {
        write_record(out, layout, spec, decay_curve(seed_for(disc, 0), kIrslPoints, true));
    }
    // Computed once per disc run, so its 100 grains share one placement; grain g is at index g -
    // 1.
    const std::array<GrainCoord, 100> grains =
        grain_coordinates(demo_placement(disc.position, disc.run, disc.set), seed_for(disc, 101));
    for (std::int32_t g = 1; g <= 100; ++g) {
        spec.grain = g;
        spec.x = grains[static_cast<std::size_t>(g - 1)].x;
        spec.y = grains[static_cast<std::size_t>(g - 1)].y;
        spec.seed = static_cast<std::uint8_t>(g + disc.run * 7);
        // About one grain in eight gives a useful signal, the same grains every run.
        const bool bright = seed_of(0xB417, static_cast<std::uint32_t>(disc.position),
                                    static_cast<std::uint32_t>(g)) %
                                8 ==
                            0;
        // Brightness leaves out run and set but the curve's seed includes them, so a bright grain
        // stays bright while its curve changes from run to run.
        write_record(out, layout, spec, decay_curve(seed_for(disc, g), kOslPoints, bright));
    }
}

void write_demo_binfile(ByteSink& out, std::uint16_t version, bool regions) {
    const std::optional<BinRecordLayout> layout = layout_for_version(version);
    // Both checks come before the first write, so a refused call leaves the sink untouched.
    if (!layout) throw std::invalid_argument("unsupported version " + std::to_string(version));
    if (regions && *layout != BinRecordLayout::Header507)
        throw std::invalid_argument("region-of-interest records need version 8");
    std::int32_t region_records = 0;
    const auto region = [&] {
        if (!regions) return;
        // The counter runs through the whole file: n = 0 gives 1 region and no set length, n = 1
        // gives 2 regions with length 0, n = 2 gives 3 regions, and n = 3 is back to 1 region,
        // with length 0.
        const std::int32_t n = region_records++;
        const std::vector<std::uint8_t> r = build_region_record(
            {.version = version,
             .regions = 1 + n % 3,
             .record_length = n % 2 == 1 ? std::optional<std::int64_t>{0} : std::nullopt,
             .seed = static_cast<std::uint8_t>(n)});
        out.write(r.data(), r.size());
    };
    using enum DiscMeasurement;
    struct RunPlan {
        std::int32_t run, set, last_position;
        DiscMeasurement kind;
        float dose;
    };
    // A single-aliquot regeneration sequence: natural, then regenerative doses;
    // set 2 repeats with a zero dose and a recycled dose.
    constexpr std::array<RunPlan, 7> kPlan{{
        {1, 1, 24, WholeDiscTl, 0.0f},
        {2, 1, 24, SingleGrainOsl, 0.0f},
        {3, 1, 24, SingleGrainOsl, 20.0f},
        {4, 1, 24, SingleGrainOsl, 40.0f},
        {1, 2, 20, WholeDiscThenSingleGrain, 60.0f},
        {2, 2, 20, WholeDiscThenSingleGrain, 0.0f},
        {3, 2, 20, WholeDiscThenSingleGrain, 20.0f},
    }};
    // The plan makes 4 * 24 + 3 * 20 = 156 disc runs holding 13284 curve records; with regions,
    // 157 region records are added, counting the closing one.
    for (const RunPlan& p : kPlan) {
        for (std::int32_t position = 1; position <= p.last_position; ++position) {
            region();
            write_disc_run(
                out, *layout, version,
                {.run = p.run, .set = p.set, .position = position, .kind = p.kind, .dose = p.dose});
        }
    }
    region();
}

void write_large_binfile(ByteSink& sink, std::uint64_t size) {
    // Counts only what this call writes, whatever the caller's sink already holds.
    CountingSink out(sink);
    constexpr std::int32_t kRunsPerSet = 200;
    constexpr std::array<float, 6> kDoses{0.0f, 10.0f, 20.0f, 40.0f, 0.0f, 10.0f};
    // k = 199 is run 200 of set 1 and k = 200 is run 1 of set 2. The six doses cycle on k, not on
    // run, so set 2 starts at the third dose, 20.
    for (std::uint64_t k = 0; out.written() < size; ++k) {
        const auto run = static_cast<std::int32_t>(1 + k % kRunsPerSet);
        const auto set = static_cast<std::int32_t>(1 + k / kRunsPerSet);
        const DiscMeasurement kind =
            run % 4 == 1 ? DiscMeasurement::WholeDiscTl : DiscMeasurement::SingleGrainOsl;
        const float dose = kDoses[k % kDoses.size()];
        // The size is tested again before each disc run, so the file passes it by less than one
        // disc run; a size of 0 writes nothing.
        for (std::int32_t position = 1; position <= 48 && out.written() < size; ++position) {
            write_disc_run(
                out, BinRecordLayout::Header507, 8,
                {.run = run, .set = set, .position = position, .kind = kind, .dose = dose});
        }
    }
}

}  // namespace kalvenor::demo
