#pragma once
// Turns a matrix file's bytes into UTF-8 text. A byte-order mark selects the
// encoding (EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian)
// and is not part of the text. Without a mark the bytes are taken as UTF-8 when
// they are well-formed UTF-8, and as Latin-1 otherwise. A NUL character ends the
// text.
//
// Malformed input never fails: each ill-formed UTF-8 sequence (after a UTF-8 mark),
// each lone UTF-16 surrogate and an odd final byte of UTF-16 become U+FFFD, so a
// damaged file is read as far as its text allows and quoted faithfully in errors.

#include <string>
#include <string_view>

namespace kalvenor {

std::string decode_matrix_text(std::string_view bytes);

}  // namespace kalvenor
