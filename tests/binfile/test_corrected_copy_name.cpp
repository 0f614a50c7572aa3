/*
 * Checks the test that tells from a file's name alone whether it is a corrected copy. A table
 * fixes the naming rule; a second test then feeds the names built by corrected_file_path back into
 * the check, so the code that writes the suffix and the code that recognises it must change
 * together. The tests create no files, since names are enough.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "binfile/corrected_copy_name.hpp"
#include "binfile/correction_pass.hpp"
#include "runtime/path_text.hpp"

namespace kalvenor {
namespace {

TEST(CorrectedCopyName, SuffixBeforeTheExtensionInAnyCase) {
    struct Case {
        std::string_view file;
        bool corrected;
    };
    constexpr Case kCases[] = {
        {"sample_v8_UniCorr.binx", true},
        {"/lab/run1_UniCorr.BIN", true},
        {"A_UNICORR.bin", true},
        {"a_unicorr", true},                 // no extension
        {"a_UniCorr_UniCorr.binx", true},    // corrected twice already
        {"C:\\data\\x_uNiCoRr.binx", true},  // a Windows path checked anywhere
        {"a_UniCorr.tar.bin", false},        // the suffix must stand right before the extension
        {"a_UniCorrected.bin", false},
        {"aUniCorr.bin", false},  // no underscore
        {"UniCorr.bin", false},
        {"_UniCorr.bin", true},
        {"x_UniCorr/run1.bin", false},  // a folder's name does not count
        {"x_UniCorr.d/run1", false},
        {"run1.bin", false},
        {"", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(named_like_corrected_copy(c.file), c.corrected) << c.file;
}

TEST(CorrectedCopyName, EveryCorrectedFileIsRecognised) {
    for (const char* input : {"run1.bin", "a.b.binx", "noext", "dir.x/run"}) {
        for (const BinRecordLayout layout :
             {BinRecordLayout::Header272, BinRecordLayout::Header507}) {
            // With Header272, a.b.binx becomes a.b_UniCorr.BIN: only the last extension is
            // replaced. In dir.x/run the dot belongs to the folder, so the suffix goes at the very
            // end.
            const std::string corrected = path_text(corrected_file_path(text_path(input), layout));
            EXPECT_TRUE(named_like_corrected_copy(corrected)) << corrected;
            EXPECT_FALSE(named_like_corrected_copy(input)) << input;
        }
    }
}

}  // namespace
}  // namespace kalvenor
