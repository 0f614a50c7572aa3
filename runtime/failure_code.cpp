/*
 * Ties each failure code to its stable name through one constant table. Going from code to name
 * indexes the table directly, while going from name to code scans it. The direct index holds only
 * while row n carries the code of value n, so a compile-time check stops the build when a row is
 * missing, repeated or moved.
 */
#include "runtime/failure_code.hpp"

#include <array>

namespace kalvenor {

namespace {

using enum FailureCode;

constexpr std::array kNames = {
    FailureName{IntegerOverflow, "integer_overflow"},
    FailureName{RangeCheck, "range_check"},
    FailureName{DivisionByZero, "division_by_zero"},
    FailureName{InvalidOperation, "invalid_operation"},
    FailureName{FloatOverflow, "float_overflow"},
    FailureName{CannotOpen, "cannot_open"},
    FailureName{CannotCreate, "cannot_create"},
    FailureName{ReadError, "read_error"},
    FailureName{WriteError, "write_error"},
    FailureName{MatrixTooShort, "matrix_too_short"},
    FailureName{TooFewValues, "too_few_values"},
    FailureName{TooManyValues, "too_many_values"},
    FailureName{ExtraValue, "extra_value"},
    FailureName{EmptyValue, "empty_value"},
    FailureName{InvalidValue, "invalid_value"},
    FailureName{UnreadableNumber, "unreadable_number"},
    FailureName{ValueTooLarge, "value_too_large"},
    FailureName{MixedSeparators, "mixed_separators"},
    FailureName{MatrixTooLarge, "matrix_too_large"},
    FailureName{MatrixShape, "matrix_shape"},
    FailureName{UnsupportedVersion, "unsupported_version"},
    FailureName{IncompleteDiscGroup, "incomplete_disc_group"},
    FailureName{RecordCutShort, "record_cut_short"},
    FailureName{InvalidRecord, "invalid_record"},
    FailureName{VersionsJoined, "versions_joined"},
    FailureName{RecordBeforeDiscGroup, "record_before_disc_group"},
    FailureName{NamedLikeCorrectedCopy, "named_like_corrected_copy"},
    FailureName{CallRefused, "call_refused"},
    FailureName{EmptyDosesTable, "empty_doses_table"},
    FailureName{NoDoseRows, "no_dose_rows"},
    FailureName{MissingColumn, "missing_column"},
    FailureName{RepeatedColumn, "repeated_column"},
    FailureName{NotANumber, "not_a_number"},
    FailureName{NotAWholeNumber, "not_a_whole_number"},
    FailureName{TooFewFields, "too_few_fields"},
    FailureName{TooFewHoles, "too_few_holes"},
    FailureName{NoScatter, "no_scatter"},
    FailureName{NoGrainRecords, "no_grain_records"},
    FailureName{BadMeanRate, "bad_mean_rate"},
    FailureName{Interrupted, "interrupted"},
    FailureName{BadDecimalSeparator, "bad_decimal_separator"},
    FailureName{NoPassWaiting, "no_pass_waiting"},
    FailureName{CallbackFailed, "callback_failed"},
    FailureName{DialogFailed, "dialog_failed"},
    FailureName{OutOfMemory, "out_of_memory"},
    FailureName{Internal, "internal"},
};

// The table is indexed by the code: an entry out of place would name another code.
constexpr bool in_order() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (static_cast<std::size_t>(kNames[i].code) != i) return false;
    // The loop alone would pass a table that merely lacks its last rows. Internal has to stay the
    // last enumerator, because its value gives the expected count: 45 + 1 = 46 rows.
    return static_cast<std::size_t>(Internal) + 1 == kNames.size();
}
static_assert(in_order(), "every code once, in the order of the enumeration");

}  // namespace

// The span views the constant table, which lasts as long as the program, so a caller may keep it.
std::span<const FailureName> failure_names() {
    return kNames;
}

// Nothing checks the range, so the code must be an enumerator. ReadError, of value 7, picks the
// eighth row.
std::string_view failure_code_name(FailureCode code) {
    return kNames[static_cast<std::size_t>(code)].name;
}

// The match is exact, case included: "Read_Error" gives none. The first match wins, so names have
// to stay distinct for each to lead back to its code.
std::optional<FailureCode> failure_code_named(std::string_view name) {
    for (const FailureName& entry : kNames)
        if (entry.name == name) return entry.code;
    return std::nullopt;
}

}  // namespace kalvenor
