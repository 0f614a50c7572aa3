/*
 * Gathers the table's text in one buffer and passes it to the sink in large pieces. The
 * constructor puts the header into the buffer, and add appends a line and hands the buffer over
 * once it reaches the chunk size. A last flush is needed, as no destructor delivers the rest.
 */
#include "binfile/factors_table.hpp"

#include <cmath>
#include <utility>

#include "runtime/number_text.hpp"

namespace kalvenor {

namespace {

// Lines are handed over in chunks of about this size.
constexpr std::size_t kChunk = std::size_t{64} << 10;

// Spellings that R, spreadsheets and most CSV readers take for these values.
std::string dose_text(float dose) {
    if (std::isnan(dose)) return "NaN";
    if (std::isinf(dose)) return dose < 0 ? "-Inf" : "Inf";
    return shortest_text(dose);
}

}  // namespace

FactorsTable::FactorsTable(TextSink sink) : sink_(std::move(sink)) {
    // The extra room is for the line that crosses the threshold: size is checked after a whole
    // line, so chunks end at line ends.
    pending_.reserve(kChunk + 256);
    pending_ += kFactorsHeader;
}

void FactorsTable::add(std::uint64_t record, std::uint64_t offset, const BinRecordHeader& header,
                       MatrixCell cell, double factor, float dose_before, float dose_after) {
    const auto field = [this](const auto& value) {
        pending_ += std::to_string(value);
        pending_ += ',';
    };
    field(record);
    field(offset);
    field(header.Run());
    field(header.Set());
    field(header.Position());
    field(header.Grain());
    field(header.XCoord());
    field(header.YCoord());
    field(cell.row);
    field(cell.column);
    pending_ += shortest_text(factor);
    pending_ += ',';
    pending_ += dose_text(dose_before);
    pending_ += ',';
    pending_ += dose_text(dose_after);
    pending_ += '\n';
    if (pending_.size() >= kChunk) flush();
}

void FactorsTable::flush() {
    if (pending_.empty()) return;
    // The sink gets a view of the buffer, valid only during the call.
    sink_(pending_);
    pending_.clear();
}

}  // namespace kalvenor
