#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "binfile/correction_pass.hpp"
#include "demo/demo_binfile.hpp"
#include "demo/demo_matrix.hpp"
#include "demo/streamed_file.hpp"
#include "matrix/matrix_reader.hpp"

namespace kalvenor::demo {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The demo files are there to show the tool at work: they must correct, with a
// report that has every kind of position block and the overall block.
TEST(DemoCorrection, DemoFilesCorrectWithAFullStatisticsReport) {
    // Other builds of this test may run at the same time.
    const fs::path dir =
        fs::temp_directory_path() / ("kalvenor-demo-correction-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        StreamedFile matrix(dir / "demo_matrix.csv");
        const std::string text = demo_matrix_text(U'.');
        matrix.write(text.data(), text.size());
        matrix.commit();
    }
    const CorrectionMatrix matrix = read_correction_matrix(dir / "demo_matrix.csv", U'.');

    for (const std::uint16_t version : {4, 7, 8}) {
        SCOPED_TRACE(version);
        const fs::path input = dir / ("demo_v" + std::to_string(version) + ".bin");
        {
            StreamedFile out(input);
            write_demo_binfile(out, version);
            out.commit();
        }
        const CorrectionOutcome outcome =
            correct_bin_file(input, matrix, {.statistics = true, .decimal_separator = U'.'});
        ASSERT_EQ(outcome.kind, CorrectionOutcome::Kind::Corrected);
        EXPECT_EQ(fs::file_size(outcome.output), fs::file_size(input));
        EXPECT_NE(contents(outcome.output), contents(input));

        const std::string& report = outcome.report;
        EXPECT_EQ(report.rfind("BIN file: " + input.string() + "\r\n", 0), 0u)
            << report.substr(0, 200);
        EXPECT_NE(report.find("\r\n[P7],x,"), std::string::npos);  // the badly seated disc
        EXPECT_NE(report.find("\r\nP1,x,"), std::string::npos);    // six discs, statistics
        EXPECT_NE(report.find("\r\nP24,x,,\"There are too few"), std::string::npos);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kalvenor::demo
