/*
 * Makes a calibration measurement whose answer is known beforehand. parse_field turns a text such
 * as radial:0.1 into a field, and field_rate gives that field's relative dose rate at a cell.
 * write_calibration_demo walks the discs, writes one record per grain to the sink and, in the same
 * loop, adds the grain's row to the table it returns. Each dose is the given dose divided by the
 * rate at the place the disc's own corner grains assign to that grain, then scattered. Random
 * numbers come from seeds built per disc, so equal options repeat the same output.
 */
#include "demo/demo_calibration.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "binfile/record_layout.hpp"
#include "demo/demo_disc.hpp"
#include "demo/demo_random.hpp"
#include "demo/record_builder.hpp"
#include "runtime/number_text.hpp"

namespace kalvenor::demo {

namespace {

constexpr double kCentreCell = 59.0;
// Nine hole pitches of 0.6 mm, 5.4 mm in all, cover 63.78 cells, which gives about 11.81 cells per
// mm.
constexpr double kCellsPerMm = 63.78 / 9.0 / 0.6;
constexpr double kCornerRadiusSquared = 2.0 * 2.7 * 2.7;  // mm^2, 4.5 pitches each way
constexpr int kPositions = 48;
constexpr std::int32_t kPoints = 10;

std::optional<double> number(std::string_view text) {
    return parse_decimal(text);
}

}  // namespace

std::optional<CalibrationField> parse_field(std::string_view text) {
    if (text == "uniform") return CalibrationField{};
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    std::vector<double> values;
    while (true) {
        const std::size_t comma = rest.find(',');
        // When no comma is left, substr(0, npos) takes the whole remainder, so at least one value
        // is stored before values[0] is used below.
        const std::optional<double> v = number(rest.substr(0, comma));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        values.push_back(*v);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    CalibrationField f{.amount = values[0]};
    if (name == "linear" && values.size() == 1) {
        f.kind = FieldKind::Linear;
    } else if (name == "radial" && values.size() == 1) {
        f.kind = FieldKind::Radial;
    } else if (name == "quadratic" && values.size() == 1) {
        f.kind = FieldKind::Quadratic;
    } else if (name == "bump" && (values.size() == 1 || values.size() == 2 || values.size() == 4)) {
        f.kind = FieldKind::Bump;
        // A centre needs both coordinates, so three values are refused above. bump:0.2,1.5 sets
        // height and width and keeps the default centre.
        if (values.size() >= 2) f.width_mm = values[1];
        if (values.size() == 4) f.x_mm = values[2], f.y_mm = values[3];
        // Refuses zero and negative widths, since field_rate divides by the square of a value
        // proportional to the width.
        if (!(f.width_mm > 0)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return f;
}

double field_rate(const CalibrationField& f, const CellPlace& place) {
    const double x = (place.column - kCentreCell) / kCellsPerMm;
    // Rows count downwards while y grows upwards, hence the reversed subtraction.
    const double y = (kCentreCell - place.row) / kCellsPerMm;
    switch (f.kind) {
        case FieldKind::Uniform:
            return 1.0;
        case FieldKind::Linear:
            return 1.0 + f.amount * (x + 0.5 * y);
        case FieldKind::Radial:
            return 1.0 + f.amount * (x * x + y * y) / kCornerRadiusSquared;
        case FieldKind::Quadratic:
            return 1.0 +
                   f.amount * (x * x - 0.5 * x * y + 0.3 * y * y + 0.4 * x) / kCornerRadiusSquared;
        case FieldKind::Bump:
            break;
    }
    // Turns the full width at half height into a standard deviation: 2 mm gives about 0.849 mm,
    // and 1 mm from the centre the exponential is then 0.5.
    const double sigma = f.width_mm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    const double dx = x - f.x_mm, dy = y - f.y_mm;
    return 1.0 + f.amount * std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
}

std::string write_calibration_demo(ByteSink& binfile, const CalibrationDemoOptions& options) {
    const std::optional<BinRecordLayout> layout = layout_for_version(options.version);
    if (!layout)
        throw std::invalid_argument("unsupported version " + std::to_string(options.version));
    // Without scatter there is no standard error to state.
    const bool errors = options.scatter > 0;
    std::string doses = errors ? "POSITION,GRAIN,DE,DE.ERROR\n" : "POSITION,GRAIN,DE\n";
    const std::vector<std::uint8_t> data(4 * kPoints, 7);
    for (int k = 0; k < options.discs; ++k) {
        // Disc 0 is position 1 of set 1; disc 48 is position 1 again, now in set 2.
        const std::int32_t position = 1 + k % kPositions;
        const std::int32_t set = 1 + k / kPositions;
        const std::array<GrainCoord, 100> grains =
            grain_coordinates(demo_placement(position, 1, set),
                              seed_of(options.seed, 0xCA1, static_cast<std::uint32_t>(k)));
        // Where the correction pass will find each grain, from this disc's corners.
        ReferenceCoords corners{};
        for (std::size_t i = 0; i < kReferenceGrains.size(); ++i) {
            const GrainCoord g = grains[static_cast<std::size_t>(kReferenceGrains[i] - 1)];
            corners[i] = GrainXY{g.x, g.y};
        }
        const DiscGeometry geometry = compute_disc_geometry(corners);
        const double scale = cell_scale(geometry);
        // The scatter has a generator of its own, so the grain coordinates do not depend on what
        // is drawn here.
        DemoRandom random(seed_of(options.seed, 0xDE, static_cast<std::uint32_t>(k)));
        for (std::int32_t g = 1; g <= 100; ++g) {
            const GrainCoord c = grains[static_cast<std::size_t>(g - 1)];
            RecordSpec spec{.version = options.version,
                            .run = 1,
                            .set = set,
                            .position = position,
                            .grain = g,
                            .x = c.x,
                            .y = c.y,
                            .dose = static_cast<float>(options.given_dose),
                            .point_count = kPoints,
                            .data_bytes = 0,
                            .seed = static_cast<std::uint8_t>(g)};
            // With data_bytes at 0 this returns the header alone; RecordLength still counts the
            // ten points, whose 40 bytes are written next.
            const std::vector<std::uint8_t> header = build_record(*layout, spec);
            binfile.write(header.data(), header.size());
            binfile.write(data.data(), data.size());
            const double rate = field_rate(options.field, cell_place(geometry, scale, c.x, c.y));
            // At a rate of 1.25 a given dose of 100 becomes 80 before scatter.
            const double de = options.given_dose / rate * (1.0 + options.scatter * random.normal());
            doses += std::to_string(position) + "," + std::to_string(g) + "," + shortest_text(de);
            if (errors) doses += "," + shortest_text(options.scatter * de);
            doses += "\n";
        }
    }
    return doses;
}

}  // namespace kalvenor::demo
