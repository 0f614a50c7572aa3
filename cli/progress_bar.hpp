#pragma once
// "<file> [#######.......]  45%" on one line of a terminal's stderr, redrawn as a
// pass goes, never wider than the terminal, and cleared before anything else is
// printed. Shown only for large files, and only when stderr is a terminal.

#include <cstdint>
#include <string>

namespace kalvenor::cli {

class ProgressBar {
  public:
    explicit ProgressBar(std::string file);
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void show(std::uint64_t done, std::uint64_t total);
    // Empties the bar's line, leaving the cursor at its start.
    void clear();

  private:
    std::string file_;
    bool terminal_;
    int percent_ = -1;
    bool shown_ = false;
};

// The bar's text for a terminal `columns` wide: at most columns - 1 characters, so
// that the cursor never reaches the last column and the line never wraps. A long
// file name loses its start ("...e/run1.bin"); a narrow terminal shows less bar.
std::string progress_line(const std::string& file, int percent, int columns);

}  // namespace kalvenor::cli
