#include "cli/progress_bar.hpp"

#include <algorithm>
#include <iostream>
#include <utility>

#include "cli/terminal.hpp"

namespace kalvenor::cli {

namespace {

// Files smaller than this are done before a progress bar would be worth reading.
constexpr std::uint64_t kProgressFrom = std::uint64_t{64} << 20;
constexpr int kBarWidth = 30;
constexpr int kMinBarWidth = 5;
constexpr int kDefaultColumns = 80;
constexpr std::string_view kElided = "...";
// The name's share when the whole name leaves too little room for the bar.
constexpr int kShortName = 16;

}  // namespace

std::string progress_line(const std::string& file, int percent, int columns) {
    const int room = columns - 1;
    std::string tail = std::to_string(percent) + '%';
    tail.insert(0, 4 - tail.size(), ' ');  // "  5%", " 45%", "100%"
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    if (room < width(tail)) return "";

    // The bar takes what the whole name leaves, or else what a short name leaves;
    // below its least width it is left out.
    constexpr int kBrackets = 4;  // " [" before the bar, "] " after it
    const int for_bar = room - width(tail) - kBrackets;
    int bar = std::min(kBarWidth, for_bar - width(file));
    if (bar < kMinBarWidth) bar = std::min(kBarWidth, for_bar - kShortName);
    if (bar >= kMinBarWidth) {
        const int filled = percent * bar / 100;
        tail = " [" + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(bar - filled), '.') + "] " + tail;
    } else {
        tail.insert(0, " ");
    }

    const int name_room = room - width(tail);
    if (name_room >= width(file)) return file + tail;
    if (name_room > width(std::string(kElided))) {
        const auto keep = static_cast<std::size_t>(name_room) - kElided.size();
        return std::string(kElided) + file.substr(file.size() - keep) + tail;
    }
    return tail.substr(1);  // no room for a name: the percentage alone
}

ProgressBar::ProgressBar(std::string file)
    : file_(std::move(file)), terminal_(stderr_is_terminal()) {}

void ProgressBar::show(std::uint64_t done, std::uint64_t total) {
    if (!terminal_ || total < kProgressFrom) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == percent_) return;
    percent_ = percent;
    shown_ = true;
    // The terminal may have been resized since the last redraw.
    std::cerr << "\r\033[K" << progress_line(file_, percent, stderr_columns(kDefaultColumns))
              << std::flush;
}

void ProgressBar::clear() {
    if (!shown_) return;
    shown_ = false;
    std::cerr << "\r\033[K" << std::flush;
}

}  // namespace kalvenor::cli
