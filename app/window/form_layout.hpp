#pragma once
// The window's layout as designed at 120 pixels per inch. Positions, sizes and the
// font are scaled by the screen's logical resolution / 120 when the window is made.

namespace kalvenor::app::layout {

inline constexpr double kDesignDpi = 120.0;

struct DesignRect {
    int left;
    int top;
    int width;
    int height;

    friend bool operator==(const DesignRect&, const DesignRect&) = default;
};

inline constexpr int kClientWidth = 743;
inline constexpr int kClientHeight = 166;
inline constexpr int kFontPixelHeight = 14;  // character height, regular weight
inline constexpr char kFontFamily[] = "Tahoma";

inline constexpr DesignRect kReadMatrixButton{10, 10, 180, 33};
inline constexpr DesignRect kCorrectButton{10, 114, 214, 32};
// The label's width follows its text; only its place and height are fixed.
inline constexpr DesignRect kCorrectionFileLabel{10, 67, 0, 17};
// Reaches below the client area on purpose: the user enlarges the window to see it all.
inline constexpr DesignRect kStatisticsBox{256, 112, 473, 257};

// A design length at `dpi` logical pixels per inch, to the nearest pixel.
int scaled(int design_pixels, double dpi);
DesignRect scaled(const DesignRect& rect, double dpi);

}  // namespace kalvenor::app::layout
