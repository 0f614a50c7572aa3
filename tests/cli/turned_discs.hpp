#pragma once
// A data file for the command-line tests.

#include "binfile/record_layout.hpp"
#include "tests/support/file_pair.hpp"

namespace kalvenor::test {

// Seven discs at position 2 turned a little differently each, so that the report
// has statistics and an overall block; every grain's dose 4 Gy, `factor` times
// that once corrected.
FilePair turned_discs(BinRecordLayout layout, float factor);

}  // namespace kalvenor::test
