#pragma once
// The window's own texts. The texts the window shares with the command-line tool
// (run-time errors, the pass's outcomes) live with the core.

#include <QLatin1String>

namespace kalvenor::app::text {

inline constexpr QLatin1String kWindowTitle(
    "Kalvenor V.1.5: Correction of SG dose in BIN file for non-uniformity");
inline constexpr QLatin1String kReadMatrixButton("Read correction matrix file");
inline constexpr QLatin1String kCorrectButton("Make corrected BIN file");
inline constexpr QLatin1String kCorrectionFilePrefix("Correction file: ");

// A correction before any matrix was read would multiply every dose by 0.
inline constexpr QLatin1String kReadMatrixFirst("Read a correction matrix file first");

// The dialogs' filter entries, in Qt's "name (patterns)" form; the dialog shows
// their names only. "*" lists every file, names without a dot included.
inline constexpr QLatin1String kCsvFilter("CSV files (*.CSV)");
inline constexpr QLatin1String kBinFilter("BIN files (*.bin *.binx)");
inline constexpr QLatin1String kAllFilesFilter("All files (*)");
inline constexpr QLatin1String kCsvSuffix("csv");
inline constexpr QLatin1String kBinSuffix("bin");

}  // namespace kalvenor::app::text
