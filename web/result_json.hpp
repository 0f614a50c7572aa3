#pragma once
// The results the core hands to JavaScript, as JSON. Their fields are those of the
// result types defined in web/types.js (CorrectionResult, MatrixResult), which
// core_api.js completes with what arrives beside the text (the factors table, the
// grains' cells, the matrix values).

#include <string>
#include <string_view>

#include "binfile/correction_pass.hpp"
#include "matrix/correction_matrix.hpp"
#include "runtime/failure_report.hpp"
#include "web/disc_pictures.hpp"

namespace kalvenor::web {

// Where a failure came from: the file's content or its reading as kalvenor-cli
// words it, the call's arguments, a function of the caller, memory, or a fault of
// the core itself.
enum class ErrorOrigin { File, Usage, Callback, Memory, Internal };

// "file", "usage", ... as web/types.js names them.
std::string_view origin_name(ErrorOrigin origin);

struct Failure {
    std::string error;
    ErrorOrigin origin = ErrorOrigin::File;
    FailureCode code = FailureCode::Internal;
    std::string hint;  // as kalvenor-cli prints it after "<path>: hint: "; "" for none

    // The failure as kalvenor-cli words it, with its code and hint.
    static Failure of(const FailureReport& report, ErrorOrigin origin = ErrorOrigin::File) {
        return {report.located, origin, report.code, report.hint};
    }
};

// How a pass ended, with what it made.
struct PassEnding {
    enum class State { Done, Failed, Cancelled };
    State state = State::Failed;
    Failure failure;             // Failed
    std::string corrected_name;  // known once the file's version was read
    bool statistics = false;     // the statistics were asked for
    CorrectionOutcome outcome;   // Done: what the pass did
    const DiscPictures* pictures = nullptr;
};

std::string correction_json(const PassEnding& ending);
// The names of a pass's outputs, as the pass tells them once it knows them:
// {"correctedName", "reportName", "factorsName"}.
std::string output_names_json(const std::string& corrected_name);

std::string matrix_json(const CorrectionMatrix& matrix);
std::string matrix_failure_json(const Failure& failure);

}  // namespace kalvenor::web
