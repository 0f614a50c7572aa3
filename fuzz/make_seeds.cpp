// Writes the hand-made seed inputs of the fuzz targets into a folder:
//   <folder>/fuzz_matrix_reader/*    one byte of flags (bit 0: a comma as decimal
//                                    separator; bit 1: a semicolon), then a file
//   <folder>/fuzz_correction_pass/*  one byte of flags (bit 0: statistics, bit 1: the factors
//                                    table), then a file
// Small on purpose: each seed shows the fuzzer one shape that the readers accept.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "demo/record_builder.hpp"

namespace fs = std::filesystem;
using kalvenor::BinRecordLayout;
using kalvenor::demo::RecordSpec;

namespace {

void write_seed(const fs::path& folder, const std::string& name, std::uint8_t first,
                const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.put(static_cast<char>(first));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Data line r: a label and 119 values, each followed by `separator`.
std::string data_line(int r, const std::string& value, char separator) {
    std::string line = "row" + std::to_string(r) + separator;
    for (int c = 0; c < 119; ++c)
        line += value + separator;
    return line;
}

// Six header lines, then `data_lines` data lines.
std::string matrix_text(const std::string& value, const std::string& eol, int data_lines,
                        char separator = ',') {
    std::string t;
    for (int i = 0; i < 6; ++i)
        t += "header " + std::to_string(i) + eol;
    for (int r = 0; r < data_lines; ++r)
        t += data_line(r, value, separator) + eol;
    return t;
}

std::string utf16(const std::string& ascii, bool little_endian) {
    std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (char ch : ascii) {
        if (little_endian) {
            out += ch;
            out += '\0';
        } else {
            out += '\0';
            out += ch;
        }
    }
    return out;
}

// The matrix reader's flag bytes.
constexpr std::uint8_t kPoint = 0;
constexpr std::uint8_t kComma = 1;
constexpr std::uint8_t kSemicolon = 2;

void matrix_seeds(const fs::path& folder) {
    write_seed(folder, "plain", kPoint, matrix_text("1", "\r\n", 119));
    write_seed(folder, "numbers", kPoint, matrix_text(" -1.25e-3 ", "\n", 119));
    write_seed(folder, "comma", kComma, matrix_text("+0,975", "\r", 119, ';'));
    write_seed(folder, "bom-utf8", kPoint, "\xEF\xBB\xBF" + matrix_text("1.5", "\n", 119));
    write_seed(folder, "utf16le", kPoint, utf16(matrix_text("2", "\r\n", 119), true));
    write_seed(folder, "utf16be", kPoint, utf16(matrix_text("2", "\n", 119), false));
    write_seed(folder, "short", kPoint, matrix_text("1", "\n", 94));
    write_seed(folder, "latin1", kPoint, "\xB5m " + matrix_text("0.5", "\n", 119));
    // Fields split at semicolons, values with decimal commas or full stops; then a
    // comma line among semicolon lines, and a semicolon as the decimal separator.
    write_seed(folder, "semicolon", kPoint, matrix_text(" 1,025 ", "\r\n", 119, ';'));
    write_seed(folder, "semicolon-points", kPoint, matrix_text("-2.5e-1", "\n", 119, ';'));
    std::string mixed = matrix_text("1,5", "\n", 3, ';');
    for (int r = 3; r < 119; ++r)
        mixed += data_line(r, "1.5", ',') + "\n";
    write_seed(folder, "semicolon-mixed", kPoint, mixed);
    write_seed(folder, "semicolon-decimal", kSemicolon, matrix_text("1;5", "\n", 119));
}

// A disc group: the four corner grains, a few others, and a whole-disc record.
void disc(std::vector<std::uint8_t>& file, BinRecordLayout layout, int run, int position,
          int shift) {
    RecordSpec r{.version = kalvenor::demo::default_version(layout),
                 .run = run,
                 .set = 1,
                 .position = position,
                 .point_count = 2};
    const struct {
        int grain, x, y;
    } grains[] = {{1, 100, 500},  {2, 145, 500}, {10, 500, 500}, {55, 300, 300},
                  {91, 100, 100}, {0, 0, 0},     {100, 500, 100}};
    for (const auto& g : grains) {
        r.grain = g.grain;
        r.x = g.x + shift;
        r.y = g.y - shift;
        r.dose = 10.0f + static_cast<float>(g.grain);
        r.seed = static_cast<std::uint8_t>(g.grain);
        kalvenor::demo::append_record(file, layout, r);
    }
}

// Version 8 files of a camera-based reader: region-of-interest records (type 128)
// before, within and after disc groups, with their length stated or 0, and with
// counts and lengths that do not fit together.
void camera_seeds(const fs::path& folder) {
    using kalvenor::demo::RegionSpec;
    const auto seed = [&](const std::string& name, const std::vector<RegionSpec>& odd) {
        std::vector<std::uint8_t> file;
        kalvenor::demo::append_region_record(file, RegionSpec{.regions = 1, .seed = 1});
        disc(file, BinRecordLayout::Header507, 1, 1, 0);
        kalvenor::demo::append_region_record(file, RegionSpec{.regions = 2, .record_length = 0});
        disc(file, BinRecordLayout::Header507, 1, 2, 2);
        for (const RegionSpec& r : odd)
            kalvenor::demo::append_region_record(file, r);
        const std::string bytes(file.begin(), file.end());
        write_seed(folder, name, 0, bytes);
        write_seed(folder, name + "-stats-factors", 3, bytes);
    };
    seed("v8-regions", {RegionSpec{.regions = 3, .seed = 7}});
    seed("v8-regions-no-count", {RegionSpec{.regions = 0, .record_length = 0}});
    seed("v8-regions-negative-count", {RegionSpec{.regions = -2, .record_length = 0}});
    seed("v8-regions-wrong-length", {RegionSpec{.regions = 2, .record_length = 1500}});
    seed("v8-regions-cut-short", {RegionSpec{.regions = 9, .record_length = 0, .data_bytes = 100}});
}

void pass_seeds(const fs::path& folder) {
    const struct {
        BinRecordLayout layout;
        const char* name;
    } layouts[] = {{BinRecordLayout::Header272, "v4"},
                   {BinRecordLayout::Header447, "v7"},
                   {BinRecordLayout::Header507, "v8"}};
    for (const auto& l : layouts) {
        std::vector<std::uint8_t> file;
        disc(file, l.layout, 1, 1, 0);
        disc(file, l.layout, 1, 2, 3);
        disc(file, l.layout, 2, 1, 1);
        const std::string bytes(file.begin(), file.end());
        write_seed(folder, l.name, 0, bytes);
        write_seed(folder, std::string(l.name) + "-stats", 1, bytes);
        write_seed(folder, std::string(l.name) + "-stats-factors", 3, bytes);
    }
    camera_seeds(folder);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kalvenor-fuzz-seeds FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    matrix_seeds(folder / "fuzz_matrix_reader");
    pass_seeds(folder / "fuzz_correction_pass");
    return 0;
}
