// The WebAssembly core's entry points, called by web/core_api.js. Each takes plain
// numbers and pointers into the module's memory and returns a JSON text (freed with
// kalvenor_free). While a pass runs, the core reads the file, hands over the
// corrected bytes and the factors table, and reports progress through the
// JavaScript functions below, which call the functions of the pass's options.

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "binfile/correction_pass.hpp"
#include "binfile/pass_messages.hpp"
#include "matrix/matrix_reader.hpp"
#include "matrix/matrix_summary.hpp"
#include "runtime/run_error.hpp"
#include "web/json_text.hpp"

// clang-format off
EM_JS(int, kalvenor_js_read, (double offset, std::uint8_t* destination, std::size_t n), {
    try {
        const pass = Module.kalvenorPass;
        if (pass.readInto) {
            // Straight into the core's memory: no copy, nothing for the collector.
            return pass.readInto(offset, HEAPU8.subarray(destination, destination + n)) === n ? 0 : -1;
        }
        const bytes = pass.read(offset, n);
        if (!bytes || bytes.length !== n) return -1;
        HEAPU8.set(bytes, destination);
        return 0;
    } catch (e) {
        return -1;
    }
});

EM_JS(int, kalvenor_js_write, (const std::uint8_t* data, std::size_t n), {
    try {
        Module.kalvenorPass.write(HEAPU8.subarray(data, data + n));
        return 0;
    } catch (e) {
        return -1;
    }
});

EM_JS(void, kalvenor_js_factors, (const char* text, std::size_t n), {
    Module.kalvenorPass.factors(HEAPU8.subarray(text, text + n));
});

EM_JS(int, kalvenor_js_progress, (double done, double total), {
    return Module.kalvenorPass.progress(done, total) ? 1 : 0;
});
// clang-format on

namespace kalvenor::web {

namespace {

// The pass is cancelled from JavaScript at a progress report.
struct Cancelled {};

// Grains kept per disc, and discs kept, for the pictures: a disc has 100 grains, and
// the pictures show one disc at a time.
constexpr std::size_t kGrainsPerDisc = 200;
constexpr std::size_t kDiscsKept = 1000;

class JsSource final : public ByteSource {
  public:
    explicit JsSource(std::uint64_t size) : size_(size) {}
    std::uint64_t size() const override { return size_; }
    void read_exact(std::uint64_t offset, void* destination, std::size_t n) const override {
        if (n == 0) return;
        if (offset > size_ || size_ - offset < n ||
            kalvenor_js_read(static_cast<double>(offset), static_cast<std::uint8_t*>(destination),
                             n) != 0) {
            fail(msg::kStreamReadError);
        }
    }

  private:
    std::uint64_t size_;
};

class JsSink final : public ByteSink {
  public:
    void write(const void* data, std::size_t n) override {
        if (n > 0 && kalvenor_js_write(static_cast<const std::uint8_t*>(data), n) != 0) {
            fail(msg::kStreamWriteError);
        }
    }
};

struct Disc {
    DiscKey key;
    std::uint64_t offset;
    DiscGeometry geometry;
    std::size_t first_cell;  // its grains' [grain, row, column] in the pass's cells
    std::size_t grains;
};

char* handed_over(const JsonText& json) {
    const std::string& text = json.text();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

CorrectionMatrix matrix_from(const double* values) {
    CorrectionMatrix matrix{};
    for (std::size_t r = 0; r < matrix.size(); ++r)
        std::memcpy(matrix[r].data(), values + r * kMatrixSize, kMatrixSize * sizeof(double));
    return matrix;
}

// Positions whose title the report puts in brackets: "[P7],x,..." opens their x line.
std::vector<std::int32_t> outlier_positions(const std::string& report) {
    std::vector<std::int32_t> positions;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string_view line(report.data() + at,
                                    (end == std::string::npos ? report.size() : end) - at);
        if (line.starts_with("[P")) {
            const std::size_t close = line.find(']');
            if (close != std::string_view::npos)
                positions.push_back(std::stoi(std::string(line.substr(2, close - 2))));
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return positions;
}

void write_discs(JsonText& json, const std::vector<Disc>& discs) {
    json.key("discs").begin_array();
    for (const Disc& d : discs) {
        json.begin_object()
            .key("run")
            .value(d.key.run)
            .key("set")
            .value(d.key.set)
            .key("position")
            .value(d.key.position)
            .key("offset")
            .value(d.offset)
            .key("centreX")
            .value(d.geometry.CentreX)
            .key("centreY")
            .value(d.geometry.CentreY)
            .key("cornerSpacing")
            .value(d.geometry.CornerSpacing)
            .key("grains")
            .begin_array()
            .value(static_cast<std::uint64_t>(d.first_cell))
            .value(static_cast<std::uint64_t>(d.grains))
            .end_array()
            .end_object();
    }
    json.end_array();
}

// The positions as six doubles each (pos, run, zet, x, y, a) in memory handed over
// with the text: thousands of them read faster so than as text.
void write_positions(JsonText& json, const DiscPosList& positions) {
    constexpr std::size_t kFields = 6;
    auto* values =
        static_cast<double*>(std::malloc(positions.size() * kFields * sizeof(double) + 8));
    std::size_t count = 0;
    if (values != nullptr) {
        for (const TDiscPos& p : positions) {
            for (const double v : {static_cast<double>(p.pos), static_cast<double>(p.run),
                                   static_cast<double>(p.zet), p.x, p.y, p.a})
                values[count++] = v;
        }
    }
    json.key("positionValues")
        .value(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(values)))
        .key("positionCount")
        .value(static_cast<std::uint64_t>(count / kFields));
}

}  // namespace

}  // namespace kalvenor::web

using namespace kalvenor;
using kalvenor::web::JsonText;

extern "C" {

EMSCRIPTEN_KEEPALIVE void kalvenor_free(char* text) {
    std::free(text);
}

// The length of a text handed over, so that JavaScript decodes it in one go.
EMSCRIPTEN_KEEPALIVE std::size_t kalvenor_text_length(const char* text) {
    return std::strlen(text);
}

// Reads a matrix file's bytes; on success its 119 x 119 values go to `values`.
EMSCRIPTEN_KEEPALIVE char* kalvenor_read_matrix(const char* bytes, std::size_t n,
                                                std::uint32_t separator, double* values) {
    JsonText json;
    json.begin_object();
    try {
        const CorrectionMatrix matrix =
            parse_correction_matrix(std::string_view(bytes, n), static_cast<char32_t>(separator));
        for (std::size_t r = 0; r < matrix.size(); ++r)
            std::memcpy(values + r * kMatrixSize, matrix[r].data(), kMatrixSize * sizeof(double));
        const MatrixSummary s = summarize_matrix(matrix);
        json.key("ok").value(true);
        for (const auto& [name, cell] : {std::pair{"min", s.min}, std::pair{"max", s.max}}) {
            json.key(name)
                .begin_object()
                .key("value")
                .value(cell.value)
                .key("row")
                .value(cell.row)
                .key("column")
                .value(cell.column)
                .end_object();
        }
        json.key("mean").value(s.mean).key("centre").value(s.centre);
        json.key("summary").value(matrix_summary_text(matrix));
    } catch (const RunError& e) {
        json.key("ok").value(false).key("error").value(located_message(e));
    } catch (const std::exception& e) {
        json.key("ok").value(false).key("error").value(e.what());
    }
    json.end_object();
    return web::handed_over(json);
}

// Corrects the file that Module.kalvenorPass reads (`size` bytes, named `name`).
EMSCRIPTEN_KEEPALIVE char* kalvenor_correct(double size, const char* name, const double* values,
                                            int statistics, int factors, std::uint32_t separator) {
    const std::string file_name(name);
    const CorrectionMatrix matrix = web::matrix_from(values);
    web::JsSource source(static_cast<std::uint64_t>(size));
    web::JsSink sink;
    std::string corrected_name;
    std::vector<web::Disc> discs;

    CorrectionOptions options{.statistics = statistics != 0,
                              .decimal_separator = static_cast<char32_t>(separator)};
    options.progress = [](std::uint64_t done, std::uint64_t total) {
        if (kalvenor_js_progress(static_cast<double>(done), static_cast<double>(total)) != 0)
            throw web::Cancelled{};
    };
    // The grains' cells as [grain, row, column] triples, one array for all discs:
    // JavaScript takes it over in one piece.
    std::vector<std::int16_t> cells;
    options.watch.group = [&](const DiscGroup& group, const DiscGeometry& geometry) {
        if (discs.size() < web::kDiscsKept)
            discs.push_back({group.key, group.offset, geometry, cells.size() / 3, 0});
    };
    options.watch.corrected = [&](const BinRecordHeader& header, MatrixCell cell) {
        if (discs.empty()) return;
        web::Disc& d = discs.back();
        if (d.grains >= web::kGrainsPerDisc || header.Key() != d.key) return;
        cells.insert(cells.end(),
                     {static_cast<std::int16_t>(header.Grain()),
                      static_cast<std::int16_t>(cell.row), static_cast<std::int16_t>(cell.column)});
        ++d.grains;
    };
    const auto open_outputs = [&](BinRecordLayout layout) {
        corrected_name = corrected_file_path(file_name, layout).string();
        PassOutputs outputs{.corrected = &sink};
        if (factors != 0) {
            outputs.factors = [](std::string_view chunk) {
                kalvenor_js_factors(chunk.data(), chunk.size());
            };
        }
        return outputs;
    };

    JsonText json;
    json.begin_object();
    std::string state = "failed";
    std::string error;
    CorrectionOutcome outcome;
    try {
        outcome = correct_records(source, open_outputs, matrix, options, file_name);
        switch (outcome.kind) {
            case CorrectionOutcome::Kind::Corrected:
                state = "done";
                break;
            case CorrectionOutcome::Kind::UnsupportedVersion:
                error = msg::unsupported_version(outcome.version);
                break;
            case CorrectionOutcome::Kind::IncompleteDiscGroup:
                error = located_message(
                    RunError(msg::kIncompleteDiscGroup).at_offset(outcome.group_offset));
                break;
        }
    } catch (const web::Cancelled&) {
        state = "cancelled";
    } catch (const RunError& e) {
        error = located_message(e);
    } catch (const std::exception& e) {
        error = e.what();
    }

    json.key("state").value(state);
    json.key("correctedName").value(corrected_name);
    json.key("reportName")
        .value(corrected_name.empty() ? "" : statistics_file_path(corrected_name).string());
    json.key("factorsName")
        .value(corrected_name.empty() ? "" : factors_file_path(corrected_name).string());
    json.key("error").value(error);
    // What kalvenor-cli prints for the file: on stdout, and on stderr after "<path>: ".
    const bool done = state == "done";
    json.key("stdout").begin_array();
    if (done) {
        json.value(msg::corrected_file_stored(corrected_name))
            .value(msg::pass_summary(outcome.counts));
    }
    json.end_array();
    json.key("warnings").begin_array();
    if (done && outcome.counts.corrected == 0)
        json.value("warning: " + std::string(msg::kNothingCorrected));
    if (done) {
        for (const BorrowedGeometry& b : outcome.borrowed_geometry)
            json.value("warning: " + msg::borrowed_geometry(b));
    }
    json.end_array();
    json.key("counts")
        .begin_object()
        .key("corrected")
        .value(outcome.counts.corrected)
        .key("groups")
        .value(outcome.counts.groups)
        .key("unchanged")
        .value(outcome.counts.unchanged)
        .end_object();
    json.key("report").value(outcome.report);
    web::write_discs(json, discs);
    // Handed over with the text, freed by JavaScript once copied.
    auto* cell_copy = static_cast<std::int16_t*>(std::malloc(cells.size() * 2 + 2));
    if (cell_copy != nullptr && !cells.empty())
        std::memcpy(cell_copy, cells.data(), cells.size() * 2);
    json.key("cells")
        .value(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cell_copy)))
        .key("cellCount")
        .value(static_cast<std::uint64_t>(cell_copy != nullptr ? cells.size() : 0));
    web::write_positions(json, outcome.positions);
    json.key("outliers").begin_array();
    for (const std::int32_t p : web::outlier_positions(outcome.report))
        json.value(p);
    json.end_array();
    json.end_object();
    return web::handed_over(json);
}

}  // extern "C"
