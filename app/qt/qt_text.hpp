#pragma once
// The window's UTF-8 text as Qt's.

#include <QString>
#include <string_view>

namespace kalvenor::app {

inline QString qt_text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kalvenor::app
