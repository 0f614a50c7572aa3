#pragma once

namespace kalvenor::app {

// The window is designed in Tahoma. Where the system has no Tahoma of its own but
// has the freely licensed one that comes with Debian's fonts for Windows programs
// (fonts-wine), that one is made available to the application, so that the labels
// keep their designed widths. Elsewhere the system's fallback stands.
void make_design_font_available();

}  // namespace kalvenor::app
