// The core's warm-up: a browser compiles WebAssembly in steps, first quickly and
// then, for the code that runs often, well, on its own threads while the code runs.
// A page's first pass would pay for all of that and end in code run once that was
// never compiled well (the report, the result). Correcting a small demo file, with
// statistics and a result that is then dropped, when the page opens has the browser
// do that work while the user chooses the files, and every pass after it profits:
// the compiled code belongs to the module, which every worker of the page shares.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binfile/byte_sink.hpp"
#include "binfile/byte_source.hpp"
#include "binfile/correction_pass.hpp"
#include "web/disc_pictures.hpp"
#include "web/result_json.hpp"
#include "web/warm_up_file.hpp"

namespace kalvenor::web {

namespace {

constexpr std::string_view kWarmUpName = "warm-up.bin";

class DroppingSink final : public ByteSink {
  public:
    void write(const void*, std::size_t) override {}
};

void warm_up() {
    const std::vector<std::uint8_t> file = warm_up_file(kWarmUpBytes);
    const MemorySource source(file);
    auto matrix = std::make_unique<CorrectionMatrix>();
    for (auto& row : *matrix)
        row.fill(1.0);

    PassEnding ending;
    ending.statistics = true;
    CorrectionOptions options{.statistics = true};
    DiscPictures pictures;
    pictures.watch(options);
    DroppingSink corrected;
    const auto open_outputs = [&](BinRecordLayout layout) {
        ending.corrected_name = corrected_file_path(std::string(kWarmUpName), layout).string();
        (void)output_names_json(ending.corrected_name);
        return PassOutputs{.corrected = &corrected, .factors = [](std::string_view) {}};
    };
    ending.outcome =
        correct_records(source, open_outputs, *matrix, options, std::string(kWarmUpName));
    ending.state = PassEnding::State::Done;
    ending.pictures = &pictures;
    (void)correction_json(ending);
}

}  // namespace

}  // namespace kalvenor::web

extern "C" {

// Corrects a small demo file and drops what it made (see above). A failure only
// means that the first pass is not sped up.
EMSCRIPTEN_KEEPALIVE void kalvenor_warm_up() {
    try {
        kalvenor::web::warm_up();
    } catch (...) {
    }
}

}  // extern "C"
