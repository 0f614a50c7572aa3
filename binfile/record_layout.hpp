#pragma once
// The three record-header layouts of BIN/BINX files, chosen by the first record's
// Version, as tables of field offsets and types.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kalvenor {

enum class BinRecordLayout : std::uint8_t { Header272, Header447, Header507 };

enum class FieldType : std::uint8_t { U8, U16, I16, I32, F32 };

struct FieldSpec {
    std::size_t offset;
    FieldType type;
};

struct LayoutSpec {
    std::size_t header_size;
    FieldSpec record_length;
    FieldSpec point_count;
    FieldSpec position;
    FieldSpec run;
    FieldSpec set;
    FieldSpec grain;
    FieldSpec x_coord;
    FieldSpec y_coord;
    FieldSpec dose;
};

inline constexpr std::size_t kMaxHeaderSize = 507;

// Layout for the file's first 16-bit word; empty when the version is not supported.
std::optional<BinRecordLayout> layout_for_version(std::uint16_t version);

const LayoutSpec& layout_spec(BinRecordLayout layout);

inline std::size_t header_size(BinRecordLayout layout) {
    return layout_spec(layout).header_size;
}

}  // namespace kalvenor
