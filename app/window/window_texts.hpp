#pragma once
// The window's own texts, in UTF-8, the same in every shell. The texts the window
// shares with the command-line tool (run-time errors, the pass's outcomes) live with
// the core.

#include <string_view>

#include "app/window/file_filter.hpp"

namespace kalvenor::app::text {

inline constexpr std::string_view kWindowTitle =
    "Kalvenor V.1.5: Correction of SG dose in BIN file for non-uniformity";
inline constexpr std::string_view kReadMatrixButton = "Read correction matrix file";
inline constexpr std::string_view kCorrectButton = "Make corrected BIN file";
inline constexpr std::string_view kCorrectionFilePrefix = "Correction file: ";

// A correction before any matrix was read would multiply every dose by 0.
inline constexpr std::string_view kReadMatrixFirst = "Read a correction matrix file first";

// The dialogs' filter entries. The dialogs show their names only. "*" lists every
// file, names without a dot included, on every system.
inline constexpr FileFilter kCsvFilter{"CSV files", "*.CSV"};
inline constexpr FileFilter kBinFilter{"BIN files", "*.bin;*.binx"};
inline constexpr FileFilter kAllFilesFilter{"All files", "*"};
inline constexpr std::string_view kCsvSuffix = "csv";
inline constexpr std::string_view kBinSuffix = "bin";

}  // namespace kalvenor::app::text
