#pragma once
// Every kind of failure the system can report, as a code that travels with the
// failure's exact text. Shells decide on codes, never on texts: the hint a failure
// gets, the R condition class it raises and the `errorCode` of a JavaScript result
// all come from its code, so a text can be reworded without any of them changing.
//
// Each code's exact text is in the message header named above its group; its name
// (snake_case, stable: R classes and JavaScript results carry it) is in the table of
// failure_code.cpp. A text may be shared by codes of different meaning: "Range check
// error" is an arithmetic fault in a data file (RangeCheck) and a line with too many
// values in a matrix file (TooManyValues).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kalvenor {

enum class FailureCode : std::uint8_t {
    // runtime/run_error.hpp: arithmetic, as the core checks it
    IntegerOverflow,
    RangeCheck,
    DivisionByZero,
    InvalidOperation,
    FloatOverflow,
    // runtime/run_error.hpp: files
    CannotOpen,
    CannotCreate,
    ReadError,
    WriteError,
    // matrix/matrix_messages.hpp and runtime/run_error.hpp: the correction matrix
    MatrixTooShort,    // "List index out of bounds (%d)"
    TooFewValues,      // a data line with fewer than 119 values
    TooManyValues,     // "Range check error": far more separators than a data line has
    ExtraValue,        // "Range check error": one or two values more than 119
    EmptyValue,        // an empty field, named by its line and column in the hint
    InvalidValue,      // "'<text>' is not a valid floating point value": no number at all
    UnreadableNumber,  // the same text for a number written in a form not read
    ValueTooLarge,     // "Floating point overflow" for a value beyond the double range
    MixedSeparators,
    MatrixTooLarge,
    MatrixShape,  // "Range check error" for a matrix given as values of another shape
    // binfile/pass_messages.hpp and runtime/run_error.hpp: the data file and the pass
    UnsupportedVersion,
    IncompleteDiscGroup,
    RecordCutShort,  // "Stream read error" where a record runs past the file's end
    InvalidRecord,
    VersionsJoined,
    RecordBeforeDiscGroup,  // "Floating point division by zero" with no disc group yet
    NamedLikeCorrectedCopy,
    CallRefused,  // binfile/output_plan.hpp: two outputs of one call on one path
    // calibration/calibration_messages.hpp: making and checking a matrix
    EmptyDosesTable,
    NoDoseRows,
    MissingColumn,
    RepeatedColumn,
    NotANumber,
    NotAWholeNumber,
    TooFewFields,
    TooFewHoles,
    NoScatter,
    NoGrainRecords,
    BadMeanRate,
    // the shells' own
    Interrupted,          // cli: a signal stopped the pass
    BadDecimalSeparator,  // the decimal separator given cannot be one
    NoPassWaiting,        // web: resume() with no pass waiting
    CallbackFailed,       // web: a function of the caller threw
    DialogFailed,         // the Win32 window's file dialog
    OutOfMemory,
    Internal,  // a fault of the core itself, or a reason it cannot name
};

struct FailureName {
    FailureCode code;
    std::string_view name;
};

// Every code with its name, in the order of the enumeration.
std::span<const FailureName> failure_names();

// The name of `code`, e.g. "read_error".
std::string_view failure_code_name(FailureCode code);

// The code named `name`, or none.
std::optional<FailureCode> failure_code_named(std::string_view name);

}  // namespace kalvenor
