/*
 * Writes the outcome of making or checking a matrix as one JSON object per call. Both success
 * writers open with the error fields that calibration_failure_json fills in, here empty or null,
 * so a reader finds those fields in every result. The helpers write into the JsonText they are
 * handed and need it to stand inside an open object, since they begin with a key.
 */
#include "web/calibration_json.hpp"

#include <cstddef>
#include <optional>
#include <utility>

#include "web/json_text.hpp"

namespace kalvenor::web {

namespace {

// None leaves the switch for the empty string, which calibration_failure_json then writes as
// errorFile.
std::string_view input_name(FailedInput input) {
    switch (input) {
        case FailedInput::Calibration:
            return "calibration";
        case FailedInput::Doses:
            return "doses";
        case FailedInput::None:
            break;
    }
    return "";
}

// Writes the same six keys as calibration_failure_json, in the same order, so a key added to one
// belongs in the other too. Origin and code are null here, while the texts are empty.
void write_no_error(JsonText& json) {
    json.key("ok").value(true);
    json.key("error").value("");
    json.key("errorOrigin").null();
    json.key("errorCode").null();
    json.key("hint").value("");
    json.key("errorFile").value("");
}

// A hole's place and mean, or nulls where it holds no grain.
void write_hole_mean(JsonText& json, int hole, const calibration::HoleMean& m) {
    json.key("hole").value(hole);
    json.key("used").value(m.used);
    json.key("setAside").value(m.set_aside);
    // Without a used grain these four values are null, though the counts are still written: used 0
    // and set_aside 2 give 0, 2 and then null for row, column, mean and standardError.
    const auto known = [&](double v) { return m.used ? std::optional<double>(v) : std::nullopt; };
    json.key("row").value(known(m.place.row));
    json.key("column").value(known(m.place.column));
    json.key("mean").value(known(m.mean));
    json.key("standardError").value(known(m.standard_error));
}

void write_trend(JsonText& json, std::string_view name, const calibration::Trend& t) {
    json.key(name)
        .begin_object()
        .key("estimate")
        .value(t.estimate)
        .key("standardError")
        .value(t.standard_error)
        .key("p")
        .value(t.p)
        .end_object();
}

}  // namespace

std::string built_matrix_json(const calibration::BuildMatrixResult& r,
                              const calibration::MatrixFileTexts& texts, const MadeFileNames& names,
                              std::string_view summary) {
    JsonText json;
    json.begin_object();
    write_no_error(json);
    json.key("files").begin_array();
    // The order of MadeFileNames ties each name to its text: 0 the matrix, 1 the uncertainty, 2
    // the holes. The pairs hold pointers because an initializer list copies its elements, and the
    // whole file texts would be copied with them.
    for (const auto& [name, text] :
         {std::pair{&names[0], &texts.matrix}, std::pair{&names[1], &texts.uncertainty},
          std::pair{&names[2], &texts.holes}}) {
        json.begin_object().key("name").value(*name).key("text").value(*text).end_object();
    }
    json.end_array();
    json.key("summary").value(summary);
    json.key("grainsUsed").value(r.grains_used);
    json.key("grainsSetAside").value(r.grains_set_aside);
    json.key("holesFitted").value(r.holes_fitted);
    json.key("weighted").value(r.weighted);
    json.key("grainScatter").value(r.grain_scatter);
    json.key("fit").value(calibration::fit_text(r));
    json.key("fitSpread").value(r.fit_spread);
    json.key("looSpread").value(r.loo_spread);
    json.key("normalisation").value(calibration::normalisation_text(r.normalisation));
    json.key("circleToHolesRatio").value(r.circle_to_holes_ratio);
    // The key goes out before the branch, so each branch must write exactly one value: the object,
    // or null when r has no dose rate.
    json.key("doseRate");
    if (r.dose_rate) {
        json.begin_object()
            .key("value")
            .value(r.dose_rate->value)
            .key("statistical")
            .value(r.dose_rate->statistical)
            .key("systematic")
            .value(r.dose_rate->systematic)
            .end_object();
    } else {
        json.null();
    }
    json.key("holes").begin_array();
    for (const calibration::HoleResult& h : r.holes) {
        json.begin_object();
        write_hole_mean(json, h.hole, h.mean);
        // The same test as in write_hole_mean: a hole without used grains keeps its entry in the
        // array, but with only its number and counts filled in.
        const auto known = [&](double v) {
            return h.mean.used ? std::optional<double>(v) : std::nullopt;
        };
        json.key("fittedFactor").value(known(h.fitted_factor));
        json.key("residual").value(known(h.residual));
        json.key("looResidual").value(known(h.loo_residual));
        json.end_object();
    }
    json.end_array();
    json.end_object();
    return json.text();
}

std::string checked_matrix_json(const calibration::CheckResult& r) {
    JsonText json;
    json.begin_object();
    write_no_error(json);
    json.key("stdout").value(calibration::check_output_text(r));
    json.key("verdict").value(calibration::verdict_text(r));
    json.key("significant").value(r.significant);
    json.key("grainsUsed").value(r.holes.grains_used);
    json.key("grainsSetAside").value(r.holes.grains_set_aside);
    json.key("grainScatter").value(r.holes.grain_scatter);
    json.key("holesUsed").value(r.holes_used);
    json.key("chiSquare").value(r.chi_square);
    json.key("degreesOfFreedom").value(r.degrees_of_freedom);
    json.key("spreadP").value(r.spread_p);
    write_trend(json, "slopeX", r.slope_x);
    write_trend(json, "slopeY", r.slope_y);
    write_trend(json, "radial", r.radial);
    json.key("moransI").value(r.morans_i);
    json.key("moransExpected").value(r.morans_expected);
    json.key("moransP").value(r.morans_p);
    json.key("orientations").begin_array();
    // The index serves both as the Orientation value and as the place in orientation_chi_square,
    // so the enumerators must run from 0 without gaps, in the order of that array.
    for (std::size_t o = 0; o < calibration::kOrientations; ++o) {
        json.begin_object()
            .key("name")
            .value(calibration::orientation_text(static_cast<calibration::Orientation>(o)))
            .key("chiSquare")
            .value(r.orientation_chi_square[o])
            .end_object();
    }
    json.end_array();
    json.key("betterOrientation");
    if (r.better_orientation)
        json.value(calibration::orientation_text(*r.better_orientation));
    else
        json.null();
    json.key("holes").begin_array();
    for (std::size_t h = 0; h < r.holes.holes.size(); ++h) {
        json.begin_object();
        // The hole number comes from the position, counted from 1: index 0 is hole 1, index 99 is
        // hole 100. In built_matrix_json each HoleResult brings its own number.
        write_hole_mean(json, static_cast<int>(h) + 1, r.holes.holes[h]);
        json.end_object();
    }
    json.end_array();
    json.key("grains").begin_array();
    for (const calibration::GrainCheck& g : r.grains) {
        json.begin_object()
            .key("line")
            .value(g.line)
            .key("position")
            .value(g.position)
            .key("grain")
            .value(g.grain)
            .key("de")
            .value(g.de)
            .key("factor")
            .value(g.factor)
            .key("corrected")
            .value(g.corrected)
            .end_object();
    }
    json.end_array();
    json.end_object();
    return json.text();
}

// Writes the error fields alone and none of a result's other keys, so a reader has to look at ok
// first.
std::string calibration_failure_json(const Failure& failure, FailedInput input) {
    JsonText json;
    json.begin_object();
    json.key("ok").value(false);
    json.key("error").value(failure.error);
    json.key("errorOrigin").value(origin_name(failure.origin));
    json.key("errorCode").value(failure_code_name(failure.code));
    json.key("hint").value(failure.hint);
    json.key("errorFile").value(input_name(input));
    json.end_object();
    return json.text();
}

}  // namespace kalvenor::web
