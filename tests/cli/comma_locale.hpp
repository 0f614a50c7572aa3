#pragma once
// The environment, in shell form, of a locale whose decimal separator is a comma:
// the one the test build makes (KALVENOR_TEST_LOCPATH).

#include <cstdlib>
#include <string>

namespace kalvenor::test {

inline std::string comma_locale_env() {
    const char* path = std::getenv("KALVENOR_TEST_LOCPATH");
    return "LOCPATH='" + std::string(path != nullptr ? path : "") + "' LC_ALL=de_DE.UTF-8";
}

}  // namespace kalvenor::test
