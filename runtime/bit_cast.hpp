#pragma once
// The bits of one trivially copyable value seen as another type of the same size.
// Stands in for std::bit_cast, which not every C++ library this code is built with
// provides; a memcpy compiles to a plain register move.

#include <cstring>
#include <type_traits>

namespace kalvenor {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bit_cast(const From& from) {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace kalvenor
