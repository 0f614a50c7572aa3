/*
 * Builds the plain-language hint for a failure from up to two parts: the words the failure itself
 * carries and a fixed text chosen by its code. The fixed texts sit in a constant table indexed by
 * the code's value, whose order is checked at compile time. The composing function looks its code
 * up there and joins the parts into one string, leaving out whichever is empty.
 */
#include "runtime/failure_hints.hpp"

#include <array>
#include <cstddef>

namespace kalvenor {

namespace {

using enum FailureCode;

// MatrixTooShort and InvalidValue spell this description of the file out again inside their own
// rows, so a change of wording here has to be made there as well.
constexpr std::string_view kNotAMatrix =
    "This file does not look like a correction matrix. A correction matrix file holds six "
    "header lines, then 119 lines of a label and 119 values, each value followed by a comma "
    "(or, as spreadsheets in languages with decimal commas save it, by a semicolon).";
// Shared by the five arithmetic codes, since the text shown for the fault alone would not tell a
// user which data to look at.
constexpr std::string_view kGridCannotBeComputed =
    "The corner grains of a disc give a grid that cannot be computed; check the grain "
    "coordinates recorded for the discs.";

struct CodeHint {
    FailureCode code;
    std::string_view hint;
};

// A code without a hint still needs its row, with an empty text, because lookup goes by position.
// The numbers in the texts belong together: 6 header lines and 119 data lines make the 125 lines
// named for MatrixTooShort, and a label and 119 values, each followed by a separator, make the 120
// separators named for TooManyValues.
constexpr std::array kHints = {
    CodeHint{IntegerOverflow, kGridCannotBeComputed},
    CodeHint{RangeCheck, kGridCannotBeComputed},
    CodeHint{DivisionByZero, kGridCannotBeComputed},
    CodeHint{InvalidOperation, kGridCannotBeComputed},
    CodeHint{FloatOverflow, kGridCannotBeComputed},
    CodeHint{CannotOpen, "The file could not be read: it may have been moved or deleted."},
    CodeHint{CannotCreate,
             "The output could not be made there: check that the folder exists and may be "
             "written to, and that no other program holds a file of that name open."},
    CodeHint{ReadError,
             "The file could not be read to its end: the disk or the network may have failed, "
             "or the file changed while it was read."},
    CodeHint{WriteError,
             "An output could not be written completely, for example because the disk is "
             "full. Nothing partial was left, and an earlier file of that name stays as it "
             "was."},
    CodeHint{MatrixTooShort,
             "This file does not look like a correction matrix. A correction matrix file holds "
             "six header lines, then 119 lines of a label and 119 values, each value followed "
             "by a comma (or, as spreadsheets in languages with decimal commas save it, by a "
             "semicolon). This one ends before its 125th line."},
    CodeHint{TooFewValues, kNotAMatrix},
    CodeHint{TooManyValues,
             "A data line of this file holds more than 119 values (more than 120 separators). "
             "Values written with decimal commas must be separated by semicolons, as "
             "spreadsheets in languages with decimal commas save their CSV files; a file whose "
             "values are separated by commas needs full stops in its numbers."},
    CodeHint{ExtraValue,
             "A data line holds a label and 119 values, each followed by a separator: remove "
             "what follows the 119th value, or save the matrix again from the program that "
             "made it."},
    CodeHint{EmptyValue,
             "A value is missing here: two separators follow each other with nothing between "
             "them."},
    CodeHint{InvalidValue,
             "This value is no number. A value holds digits, at most one decimal separator and "
             "an exponent such as e-3. A correction matrix file holds six header lines, then "
             "119 lines of a label and 119 values, each value followed by a comma (or, as "
             "spreadsheets in languages with decimal commas save it, by a semicolon)."},
    CodeHint{UnreadableNumber,
             "This number is written in a form that is not read: one decimal separator at most "
             "(a full stop, the one chosen, or a comma in a file whose values are separated by "
             "semicolons) and no thousands separators, as in 0.9871 or 1,025."},
    CodeHint{ValueTooLarge,
             "A value of the matrix is larger than any number a computer can hold (about "
             "1.8e308)."},
    CodeHint{MixedSeparators,
             "Save the whole matrix again from one program, so that every line uses the same "
             "separator."},
    CodeHint{MatrixTooLarge, "This is no correction matrix file: choose the matrix's CSV file."},
    CodeHint{MatrixShape, "A correction matrix has 119 rows and 119 columns."},
    CodeHint{UnsupportedVersion,
             "This may be no BIN/BINX data file at all, or one of a version this tool does not "
             "read (it reads versions 3, 4, 6, 7 and 8)."},
    CodeHint{IncompleteDiscGroup,
             "A disc lacks one of its corner grains 1, 10, 91 or 100, so where its grains sat "
             "cannot be worked out. Nothing was written for this file."},
    CodeHint{RecordCutShort,
             "The file ends in the middle of a record: it may be incomplete, for example still "
             "being written or cut short when copied."},
    CodeHint{InvalidRecord,
             "The lengths in this record do not fit together: the file may be damaged, or hold "
             "records of a kind that cannot be walked safely."},
    CodeHint{VersionsJoined,
             "Each file is read in the record layout of its first record's version. Split the "
             "file where its version changes, or export the measurements again as one version, "
             "and correct each part."},
    CodeHint{RecordBeforeDiscGroup,
             "Single-grain records come before the file's first disc group (the grain-1 record "
             "that opens a disc's grains 1, 10, 91 and 100), so no grid is known for them. The "
             "file may have lost its beginning, or have been joined from parts in the wrong "
             "order."},
    CodeHint{NamedLikeCorrectedCopy, ""},
    CodeHint{CallRefused, ""},
    CodeHint{EmptyDosesTable, ""},
    CodeHint{NoDoseRows, ""},
    CodeHint{MissingColumn, ""},
    CodeHint{RepeatedColumn, ""},
    CodeHint{NotANumber, ""},
    CodeHint{NotAWholeNumber, ""},
    CodeHint{TooFewFields, ""},
    CodeHint{TooFewHoles, ""},
    CodeHint{NoScatter, ""},
    CodeHint{NoGrainRecords, ""},
    CodeHint{BadMeanRate, ""},
    CodeHint{Interrupted, ""},
    CodeHint{BadDecimalSeparator, ""},
    CodeHint{NoPassWaiting, ""},
    CodeHint{CallbackFailed, ""},
    CodeHint{DialogFailed, ""},
    CodeHint{OutOfMemory, ""},
    CodeHint{Internal, ""},
};

constexpr bool in_order() {
    for (std::size_t i = 0; i < kHints.size(); ++i)
        if (static_cast<std::size_t>(kHints[i].code) != i) return false;
    // Catches rows missing at the end, which the loop cannot see. It relies on Internal being the
    // last enumerator, so a new code goes before it and gets a row here as well as in the table of
    // names.
    return static_cast<std::size_t>(Internal) + 1 == kHints.size();
}
static_assert(in_order(), "every code once, in the order of the enumeration");

}  // namespace

// The code indexes the table unchecked and so must be an enumerator. The view returned points at
// constant text and stays valid for the whole run.
std::string_view failure_code_hint(FailureCode code) {
    return kHints[static_cast<std::size_t>(code)].hint;
}

// With MatrixShape and own words "got 3 rows", the result is "Got 3 rows. A correction matrix has
// 119 rows and 119 columns." With BadDecimalSeparator, whose row is empty, "must be a single
// character" becomes just "Must be a single character."
std::string failure_hint(FailureCode code, std::string_view own) {
    std::string hint;
    if (!own.empty()) {
        hint = own;
        // Reading the first byte relies on the test for empty words above. Only ASCII a to z are
        // changed, whatever the locale, so a digit, a quote or the first byte of a longer UTF-8
        // character stays as it is.
        if (hint[0] >= 'a' && hint[0] <= 'z') hint[0] = static_cast<char>(hint[0] - 'a' + 'A');
        // Added without looking at the last character, so the failure's own words have to come
        // without a closing full stop.
        hint += '.';
    }
    const std::string_view table = failure_code_hint(code);
    if (!table.empty()) {
        // The space goes in only between two parts, so a hint from the table alone does not start
        // with a blank.
        if (!hint.empty()) hint += ' ';
        hint += table;
    }
    return hint;
}

}  // namespace kalvenor
