/*
 * Converts design lengths to device pixels, rounding each one separately.
 */
#include "app/window/form_layout.hpp"

#include <cmath>

namespace kalvenor::app::layout {

int scaled(int design_pixels, double dpi) {
    // 33 at 96 dpi is 26.4 and gives 26; halves round away from zero.
    return static_cast<int>(std::lround(design_pixels * dpi / kDesignDpi));
}

DesignRect scaled(const DesignRect& rect, double dpi) {
    return {scaled(rect.left, dpi), scaled(rect.top, dpi), scaled(rect.width, dpi),
            scaled(rect.height, dpi)};
}

}  // namespace kalvenor::app::layout
