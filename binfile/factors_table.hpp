#pragma once
// The factors table: one line for every record whose dose a pass multiplied, so
// that a user can see, and join in a spreadsheet, what was done to each grain.
//
//   record,offset,run,set,position,grain,x,y,row,column,factor,dose_before,dose_after
//
// Numbers read back exactly: integers in decimal, the factor and the doses in the
// shortest form that reads back to the same value ("NaN", "Inf" and "-Inf" where a
// dose is not a finite number), a full stop as decimal separator. Lines end in LF.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "binfile/disc_geometry.hpp"
#include "binfile/record_header.hpp"

namespace kalvenor {

using TextSink = std::function<void(std::string_view)>;

inline constexpr std::string_view kFactorsHeader =
    "record,offset,run,set,position,grain,x,y,row,column,factor,dose_before,dose_after\n";

class FactorsTable {
  public:
    // Writes the header line at once; the rest in chunks as lines are added.
    explicit FactorsTable(TextSink sink);

    void add(std::uint64_t record, std::uint64_t offset, const BinRecordHeader& header,
             MatrixCell cell, double factor, float dose_before, float dose_after);

    // Hands over what is still held. The table's last call.
    void flush();

  private:
    TextSink sink_;
    std::string pending_;
};

}  // namespace kalvenor
