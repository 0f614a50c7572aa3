// The window's behaviour without a toolkit: both commands with real files through
// the core, the dialogs they keep, every kind of message box and its order, the
// title rule and the layout's scaling. Each shell's own tests check only how it
// shows these.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/window/file_open_dialog.hpp"
#include "app/window/form_layout.hpp"
#include "app/window/title_rule.hpp"
#include "app/window/window_commands.hpp"
#include "app/window/window_texts.hpp"
#include "binfile/correction_pass.hpp"
#include "demo/record_builder.hpp"
#include "matrix/matrix_reader.hpp"
#include "runtime/locale_decimal_separator.hpp"
#include "runtime/utf8.hpp"
#include "tests/app/window/scripted_window.hpp"
#include "tests/app/window/window_files.hpp"
#include "tests/support/files.hpp"

namespace kalvenor::test {
namespace {

namespace layout = app::layout;
using Kind = ShownBox::Kind;

constexpr std::string_view kCaption = "Kalvenor";
constexpr std::size_t kOwnKind = 0;  // the dialogs' first filter entry, the file kind's own
constexpr std::size_t kAllFiles = 1;

std::string stored(const fs::path& output) {
    return "Dose field corrected bin-file " + path_text(output) + " succesfully stored";
}

class Window : public ::testing::Test {
  protected:
    ScratchFolder dir_;
    ScriptedForm form_;
    ScriptedServices services_{[this] { return form_.busy > 0; }};
    app::FileOpenDialog dlgCSV_{{app::text::kCsvFilter, app::text::kAllFilesFilter},
                                app::text::kCsvSuffix};
    app::FileOpenDialog dlgBIN_{{app::text::kBinFilter, app::text::kAllFilesFilter},
                                app::text::kBinSuffix};
    std::optional<CorrectionMatrix> matrix_;
    fs::path matrix_file_;

    app::CommandContext context() {
        return {.services = services_, .form = form_, .caption = std::string(kCaption)};
    }
    std::string path(const std::string& name) const { return path_text(dir_ / name); }
    std::string write_matrix(const std::string& name, const MatrixUnits& units) {
        write_file(dir_ / name, matrix_file_text(units));
        return path(name);
    }
    void read_matrix(const std::string& file, std::size_t filter = kOwnKind) {
        services_.choose(file, filter);
        app::read_matrix_command(context(), dlgCSV_, matrix_, matrix_file_);
    }
    void correct(const std::string& file, bool shift) {
        services_.shift = shift;
        services_.choose(file, kOwnKind);
        app::correct_file_command(context(), dlgBIN_, matrix_, matrix_file_);
    }
    bool holds(const MatrixUnits& units) const {
        if (!matrix_) return false;
        for (int r = 0; r < kMatrixSize; ++r)
            for (int c = 0; c < kMatrixSize; ++c)
                if ((*matrix_)[r][c] != matrix_cell(units, r, c)) return false;
        return true;
    }
    // The boxes shown, each with the window's caption and after the busy cursor ended.
    std::vector<ShownBox> boxes_shown(std::vector<std::pair<Kind, std::string>> expected) {
        std::vector<ShownBox> boxes;
        for (auto& [kind, text] : expected)
            boxes.push_back({kind, std::string(kCaption), std::move(text), false});
        return boxes;
    }

    void TearDown() override { EXPECT_EQ(form_.busy, 0); }
};

TEST(TitleRule, FromTheProgramFileName) {
    // A lower case of ASCII letters is enough to show the rule; each shell brings
    // its system's.
    const app::LowerCase lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"kalvenor", "kalvenor"},
        {"KALVENOR", "Kalvenor"},        // the first letter kept, the rest lowered
        {"Kal.Venor.exe", "Kal"},        // cut at the first full stop
        {".hidden", ""},                 // nothing before it
        {"\xC3\x84X.bin", "\xC3\x84x"},  // the first character whole, beyond ASCII too
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::title_from_file_name(c.file, lower), c.title) << c.file;
}

TEST(FormLayout, ScalesFromTheDesignResolution) {
    EXPECT_EQ(layout::scaled(743, 96), 594);  // 0.8 at 96 dpi
    EXPECT_EQ(layout::scaled(166, 96), 133);
    EXPECT_EQ(layout::scaled(14, 96), 11);
    EXPECT_EQ(layout::scaled(layout::kStatisticsBox, 144),
              (layout::DesignRect{307, 134, 568, 308}));
    EXPECT_EQ(layout::scaled(layout::kCorrectButton, 120), (layout::DesignRect{10, 114, 214, 32}));
}

TEST_F(Window, DialogsKeepTheirFiltersAndLastConfirmedChoice) {
    const std::string first = write_matrix("first.csv", rising);
    read_matrix(first, kAllFiles);
    services_.cancel();
    app::read_matrix_command(context(), dlgCSV_, matrix_, matrix_file_);
    read_matrix(write_matrix("second.csv", falling));

    const std::vector<app::FileDialogRequest>& asked = services_.requests;
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].filters,
              (std::vector<app::FileFilter>{{"CSV files", "*.CSV"}, {"All files", "*"}}));
    EXPECT_EQ(asked[0].default_suffix, "csv");
    EXPECT_TRUE(asked[0].file.empty());
    EXPECT_EQ(asked[0].filter, kOwnKind);
    // The cancel in between changed nothing: still the first file and its filter.
    for (std::size_t i : {1, 2}) {
        EXPECT_EQ(asked[i].file, first);
        EXPECT_EQ(asked[i].filter, kAllFiles);
    }

    // The data-file dialog is a dialog of its own.
    correct(path("nothing.bin"), false);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].filters,
              (std::vector<app::FileFilter>{{"BIN files", "*.bin;*.binx"}, {"All files", "*"}}));
    EXPECT_EQ(asked[3].default_suffix, "bin");
    EXPECT_TRUE(asked[3].file.empty());
}

TEST_F(Window, MatrixReadAndSecondReadReplacingIt) {
    const std::string first = write_matrix("first.csv", rising);
    read_matrix(first);
    EXPECT_TRUE(services_.boxes.empty());
    EXPECT_EQ(form_.correction_file_text, "Correction file: " + first);
    EXPECT_TRUE(holds(rising));

    const std::string second = write_matrix("a much longer name for the second.csv", falling);
    read_matrix(second);
    EXPECT_TRUE(services_.boxes.empty());
    EXPECT_EQ(form_.correction_file_text, "Correction file: " + second);
    EXPECT_TRUE(holds(falling));

    // Cancelling the dialog leaves label and matrix alone.
    services_.cancel();
    app::read_matrix_command(context(), dlgCSV_, matrix_, matrix_file_);
    EXPECT_EQ(form_.correction_file_text, "Correction file: " + second);
    EXPECT_TRUE(holds(falling));
}

// Only a comma separates fields, and a full stop is always read as the decimal
// separator: under a comma locale too (this test runs again under one), a matrix
// written with full stops reads.
TEST_F(Window, MatrixReadUnderTheLocalesSeparator) {
    if (const char* expected = std::getenv("KALVENOR_TEST_DECIMAL_POINT")) {
        EXPECT_EQ(encode_utf8(locale_decimal_separator()), expected);
    }
    std::string text = matrix_file_text(rising);
    const std::size_t first_value = text.find("row 0,") + 6;
    text.replace(first_value, text.find(',', first_value) - first_value, " 1.5 ");
    write_file(dir_ / "m.csv", text);
    read_matrix(path("m.csv"));

    EXPECT_TRUE(services_.boxes.empty());
    ASSERT_TRUE(matrix_);
    EXPECT_EQ((*matrix_)[0][0], 1.5);
    EXPECT_EQ((*matrix_)[0][1], matrix_cell(rising, 0, 1));
}

// With Shift the report goes to the form, Shift asked before the dialog; a later pass
// without Shift hides the report and keeps its text. Both write what the core writes
// for the same file, under the locale's separator.
TEST_F(Window, CorrectionWithShiftShowsTheCoresReport) {
    read_matrix(write_matrix("m.csv", rising));
    const auto l = BinRecordLayout::Header507;
    Bytes bytes;
    const std::size_t centre_grain = append_disc(bytes, l, {.run = 1, .position = 1});
    for (std::int32_t run = 2; run <= 6; ++run) {
        append_disc(bytes, l, {.run = run, .position = 1, .shift = run, .turn = run % 3});
        append_disc(bytes, l, {.run = run, .position = 2, .shift = -run, .turn = run});
    }
    const fs::path input = dir_ / "run1.bin";
    const fs::path output = dir_ / "run1_UniCorr.binx";
    write_file(input, bytes);

    services_.calls.clear();
    correct(path_text(input), true);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"shift", "open", "information"}));
    EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Information, stored(output)}}));
    const Bytes corrected = read_file(output);
    ASSERT_EQ(corrected.size(), bytes.size());
    EXPECT_EQ(dose_at(corrected, centre_grain, l),
              static_cast<float>(double{kDose} * matrix_cell(rising, 59, 59)));

    const CorrectionOutcome reference =
        correct_bin_file(input, read_correction_matrix(input.parent_path() / "m.csv", U'.'),
                         {.statistics = true, .decimal_separator = locale_decimal_separator()});
    ASSERT_EQ(reference.kind, CorrectionOutcome::Kind::Corrected);
    EXPECT_EQ(read_file(output), corrected);
    EXPECT_NE(reference.report.find("\r\n"), std::string::npos);
    EXPECT_TRUE(form_.report_shown);
    EXPECT_EQ(form_.report, reference.report);

    services_.boxes.clear();
    fs::remove(output);
    correct(path_text(input), false);
    EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Information, stored(output)}}));
    EXPECT_EQ(read_file(output), corrected);
    EXPECT_FALSE(form_.report_shown);
    EXPECT_EQ(form_.report, reference.report);
}

// A camera reader's region-of-interest records between the discs (one with
// RecordLength 0) come out as they went in; the rest as the core corrects it.
TEST_F(Window, CameraFileCorrected) {
    read_matrix(write_matrix("m.csv", rising));
    const auto l = BinRecordLayout::Header507;
    Bytes bytes;
    std::vector<std::pair<std::size_t, Bytes>> regions;
    for (std::int32_t run = 1; run <= 3; ++run) {
        regions.emplace_back(
            bytes.size(),
            demo::build_region_record(
                {.regions = run,
                 .record_length = run == 2 ? std::optional<std::int64_t>{0} : std::nullopt}));
        bytes.insert(bytes.end(), regions.back().second.begin(), regions.back().second.end());
        append_disc(bytes, l, {.run = run, .shift = run});
    }
    write_file(dir_ / "cam.bin", bytes);
    correct(path("cam.bin"), false);
    EXPECT_EQ(services_.boxes,
              boxes_shown({{Kind::Information, stored(dir_ / "cam_UniCorr.binx")}}));
    const Bytes corrected = read_file(dir_ / "cam_UniCorr.binx");
    ASSERT_EQ(corrected.size(), bytes.size());
    for (const auto& [at, region] : regions)
        EXPECT_TRUE(std::equal(region.begin(), region.end(), corrected.begin() + at));
    EXPECT_NE(corrected, bytes);
}

// A file named like a corrected copy is corrected only after a Yes; No (the default)
// leaves everything as it was.
TEST_F(Window, CorrectedCopyAskedAboutFirst) {
    read_matrix(write_matrix("m.csv", rising));
    Bytes bytes;
    append_disc(bytes, BinRecordLayout::Header507, {});
    const std::string input = path("run1_unicorr.binx");
    write_file(dir_ / "run1_unicorr.binx", bytes);
    const std::string question =
        input +
        "\n\nNot corrected: the name ends in _UniCorr, as a corrected copy's does, and "
        "correcting a corrected copy again multiplies every dose a second time.\n\nCorrect "
        "it all the same?";

    services_.calls.clear();
    correct(input, false);  // no answer scripted: No
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"shift", "open", "question"}));
    EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Question, question}}));
    EXPECT_EQ(dir_.names(), (std::set<std::string>{"m.csv", "run1_unicorr.binx"}));

    services_.calls.clear();
    services_.yes.push_back(true);
    correct(input, false);
    EXPECT_EQ(services_.calls,
              (std::vector<std::string>{"shift", "open", "question", "information"}));
    EXPECT_TRUE(fs::exists(dir_ / "run1_unicorr_UniCorr.binx"));
}

// The clean-up of leftovers before the corrected copy is written removes a killed
// pass's temporary file, but never the matrix or the data file, named like one.
TEST_F(Window, CleanUpLeavesTheInputs) {
    const std::string matrix = write_matrix(".m.csv.kalvenor-abcdefgh.tmp", rising);
    read_matrix(matrix);
    EXPECT_EQ(matrix_file_, text_path(matrix));
    Bytes bytes;
    append_disc(bytes, BinRecordLayout::Header507, {});
    write_file(dir_ / ".run1.bin.kalvenor-ABCDEFGH.tmp", bytes);
    write_file(dir_ / ".run1.bin.kalvenor-12345678.tmp", bytes);

    correct(path(".run1.bin.kalvenor-ABCDEFGH.tmp"), false);
    EXPECT_EQ(services_.boxes,
              boxes_shown({{Kind::Information,
                            stored(dir_ / ".run1.bin.kalvenor-ABCDEFGH_UniCorr.binx")}}));
    EXPECT_EQ(dir_.names(), (std::set<std::string>{".m.csv.kalvenor-abcdefgh.tmp",
                                                   ".run1.bin.kalvenor-ABCDEFGH.tmp",
                                                   ".run1.bin.kalvenor-ABCDEFGH_UniCorr.binx"}));
}

// Warnings of a pass come in a box of their own after the success box: here a disc
// without a grain-1 record, corrected with the geometry of the disc before it.
TEST_F(Window, PassWarningsAfterTheSuccessBox) {
    read_matrix(write_matrix("m.csv", rising));
    const auto l = BinRecordLayout::Header507;
    Bytes bytes;
    append_disc(bytes, l, {});
    // Its grain-1 record follows the whole-disc record and its 3-value data block.
    const std::size_t group = header_size(l) + 3 * 4;
    demo::append_record(
        bytes, l,
        {.version = 8, .run = 2, .position = 1, .grain = 45, .dose = kDose, .point_count = 3});
    write_file(dir_ / "run1.bin", bytes);

    correct(path("run1.bin"), false);
    EXPECT_EQ(
        services_.boxes,
        boxes_shown({{Kind::Information, stored(dir_ / "run1_UniCorr.binx")},
                     {Kind::Warning,
                      "Warning: run 2, set 1, position 1: 1 single-grain record corrected "
                      "with the geometry of run 1, set 1, position 1 (disc group at byte " +
                          std::to_string(group) + "); their own disc has no disc group there"}}));
}

TEST_F(Window, CorrectionRefusedBeforeAnyMatrix) {
    Bytes bytes;
    append_disc(bytes, BinRecordLayout::Header272, {.version = 4});
    write_file(dir_ / "run1.bin", bytes);
    correct(path("run1.bin"), true);
    EXPECT_EQ(services_.calls, (std::vector<std::string>{"shift", "error"}));
    EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Error, "Read a correction matrix file first"}}));
    EXPECT_EQ(dir_.names(), std::set<std::string>{"run1.bin"});
    EXPECT_FALSE(form_.report_shown);
}

// A pass that ends early says why in an error box and leaves the report as it was.
TEST_F(Window, ExpectedFailuresInErrorBoxes) {
    const struct {
        bool unsupported;
        const char* text;
    } cases[] = {
        {true, "Bin file Version  5 is not supported"},
        {false,
         "Dose field corrected bin-file can only be generated if grain 1-100 are all measured"},
    };
    read_matrix(write_matrix("m.csv", rising));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        const auto l = BinRecordLayout::Header507;
        append_disc(bytes, l, {.version = static_cast<std::uint16_t>(c.unsupported ? 5 : 8)});
        append_disc(bytes, l, {.run = 2, .with_grain_91 = c.unsupported});
        write_file(dir_ / "run1.bin", bytes);
        form_.show_report("earlier report");
        services_.boxes.clear();

        correct(path("run1.bin"), true);
        EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Error, c.text}}));
        EXPECT_TRUE(form_.report_shown);
        EXPECT_EQ(form_.report, "earlier report");
        EXPECT_FALSE(fs::exists(dir_ / "run1_UniCorr.binx"));
    }
}

// Run-time errors of either command end up in the default error box: the caption,
// and the message with a full stop added unless it ends in a character at or below
// one. The matrix and the label stay as they were, and the window goes on working.
TEST_F(Window, RunTimeErrorsInTheDefaultErrorBox) {
    std::string bad_value = matrix_file_text(rising);
    bad_value.replace(bad_value.find("100005E-5,"), 10, "abc,");
    Bytes cut_short;
    append_disc(cut_short, BinRecordLayout::Header447, {.version = 7});
    cut_short.resize(cut_short.size() - 5);
    Bytes joined;
    append_disc(joined, BinRecordLayout::Header272, {.version = 3});
    const std::size_t second = joined.size();
    append_disc(joined, BinRecordLayout::Header507, {.run = 2});
    const std::string missing = "Cannot open file \"%\". No such file or directory.";
    const struct {
        bool matrix;
        const char* file;
        std::optional<std::string> content;
        std::string text;  // % stands for the file's path
    } cases[] = {
        {true, "missing.csv", std::nullopt, missing},
        // No full stop after a closing parenthesis.
        {true, "empty.csv", "", "List index out of bounds (6)"},
        {true, "bad.csv", bad_value, "'abc' is not a valid floating point value."},
        {false, "short.binx", as_text(cut_short), "Stream read error."},
        // The refusal of a file joining versions, as it stands.
        {false, "joined.bin", as_text(joined),
         "the file's first record is version 3, the record at byte " + std::to_string(second) +
             " is version 8: files that join several versions cannot be corrected; split it "
             "or export it again."},
        {false, "missing.bin", std::nullopt, missing},
    };
    const std::string good = write_matrix("good.csv", rising);
    read_matrix(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.content) write_file(dir_ / c.file, *c.content);
        services_.boxes.clear();
        if (c.matrix) {
            read_matrix(path(c.file));
        } else {
            correct(path(c.file), true);
        }
        std::string text = c.text;
        if (const std::size_t at = text.find('%'); at != std::string::npos)
            text.replace(at, 1, path(c.file));
        EXPECT_EQ(services_.boxes, boxes_shown({{Kind::Error, text}}));
        EXPECT_EQ(form_.correction_file_text, "Correction file: " + good);
        EXPECT_TRUE(holds(rising));
        EXPECT_FALSE(form_.report_shown);
    }
    services_.boxes.clear();
    read_matrix(write_matrix("next.csv", falling));
    EXPECT_TRUE(services_.boxes.empty());
    EXPECT_TRUE(holds(falling));
}

}  // namespace
}  // namespace kalvenor::test
