// The types that cross between the core, its JavaScript API (core_api.js), the page's
// workers (worker.js), the page and the test stand-in of the core: the results of
// reading a matrix and of correcting a file, and the messages between the page and
// a worker. Each field is defined here and nowhere else; the builders below make the
// results that JavaScript itself makes (a call refused before it reached the core, a
// core that could not run). The core writes the rest with the same fields, and the
// tests check every result against these definitions.
//
// This file runs under node (require) and in front of the scripts that use it in a
// worker and in the page, where it defines `KalvenorTypes`.
"use strict";

/**
 * Where a failure came from:
 * - "file": the file itself (its content, its size, its reading), worded exactly as
 *   kalvenor-cli words it;
 * - "usage": the call's arguments (a matrix that is not 119 x 119 numbers, a decimal
 *   separator that cannot be one, a call made while another runs);
 * - "callback": one of the caller's functions threw; the error is its message;
 * - "memory": the core's memory could not grow far enough;
 * - "internal": the core or the page's machinery failed.
 * @typedef {"file"|"usage"|"callback"|"memory"|"internal"} ErrorOrigin
 */

/**
 * What kind of failure it is, by name: what the page (and any caller) decides on,
 * never the text. The core's failures carry the names `kalvenor-cli` and the R
 * package use for them ("read_error", "record_cut_short", "incomplete_disc_group",
 * "empty_value", ...; the R condition class is "kalvenor_" followed by it). Failures
 * that only JavaScript meets have names of their own: "file_changed" (the file
 * changed after it was chosen), "save_failed" (the file the user chose for the
 * corrected copy could not be written), "bad_call" (the call's arguments),
 * "callback_failed", "out_of_memory" and "internal" (as their origins say).
 * @typedef {string} ErrorCode
 */

/**
 * One cell of the matrix with its place.
 * @typedef {Object} MatrixCellValue
 * @property {number|null} value  null where the value is no finite number
 * @property {number} row     0 to 118
 * @property {number} column  0 to 118
 */

/**
 * A matrix file that was read.
 * @typedef {Object} MatrixRead
 * @property {true} ok
 * @property {string} error             always ""
 * @property {null} errorOrigin
 * @property {null} errorCode
 * @property {string} hint              always ""
 * @property {Float64Array} values      119 * 119 factors, row after row: values[row * 119 + column]
 * @property {MatrixCellValue} min      the first smallest factor in row order
 * @property {MatrixCellValue} max      the first largest factor in row order
 * @property {number|null} mean
 * @property {number|null} centre       the factor at (59, 59)
 * @property {string} summary           exactly what `kalvenor-cli matrix FILE` prints on stdout
 */

/**
 * A matrix file that was not read.
 * @typedef {Object} MatrixRefused
 * @property {false} ok
 * @property {string} error             "file": exactly what `kalvenor-cli matrix FILE`
 *                                      prints on stderr after "FILE: "
 * @property {ErrorOrigin} errorOrigin
 * @property {ErrorCode} errorCode
 * @property {string} hint              what `kalvenor-cli matrix FILE` prints after
 *                                      "FILE: hint: "; "" where it prints no hint
 */

/** @typedef {MatrixRead|MatrixRefused} MatrixResult */

/**
 * A file build-matrix writes, with the bytes kalvenor-cli writes into it.
 * @typedef {Object} MadeFile
 * @property {string} name        MATRIX.csv, MATRIX_uncertainty.csv or MATRIX_holes.csv
 * @property {Uint8Array} bytes
 */

/**
 * One of the 100 holes of a made matrix, as its holes' table lists it. Every number
 * but the counts is null where the hole holds no grain used.
 * @typedef {Object} MadeHole
 * @property {number} hole              1 to 100 (the grain number)
 * @property {number} used              grains used
 * @property {number} setAside          grains set aside as outliers
 * @property {number|null} row          the grains' mean place, in cells
 * @property {number|null} column
 * @property {number|null} mean         mean relative dose rate (normalised)
 * @property {number|null} standardError
 * @property {number|null} fittedFactor the factor the matrix gives at its place
 * @property {number|null} residual     mean - fitted
 * @property {number|null} looResidual  the same, the hole left out of the fit
 */

/**
 * The source's mean dose rate over the normalisation area.
 * @typedef {Object} SourceDoseRate
 * @property {number} value        Gy per unit of the dose field
 * @property {number} statistical  standard uncertainty from the fit
 * @property {number} systematic   standard uncertainty from the gamma dose's
 */

/**
 * A matrix made from a calibration measurement.
 * @typedef {Object} MatrixBuilt
 * @property {true} ok
 * @property {string} error             always ""
 * @property {null} errorOrigin
 * @property {null} errorCode
 * @property {string} hint              always ""
 * @property {string} errorFile         always ""
 * @property {MadeFile[]} files         the matrix, its uncertainty and its holes' table
 * @property {Float64Array} factors     119 * 119 factors, row after row
 * @property {Float64Array} uncertainty 119 * 119 standard uncertainties, row after row
 * @property {string} summary           what `kalvenor-cli build-matrix` prints on stdout,
 *                                      without its last line ("Written: ...")
 * @property {number} grainsUsed
 * @property {number} grainsSetAside
 * @property {number} holesFitted
 * @property {boolean} weighted         the doses table gives standard errors
 * @property {number} grainScatter      relative scatter of a grain's rate
 * @property {string} fit               the surface kept, as the summary words it
 * @property {number} fitSpread         RMS of the holes' residuals over their standard errors
 * @property {number} looSpread         RMS of the holes' leave-one-out residuals over
 *                                      their stated uncertainty
 * @property {string} normalisation     as the summary words it
 * @property {number|null} circleToHolesRatio  mean over the circle / over the 100 holes
 * @property {SourceDoseRate|null} doseRate    with a gamma dose only
 * @property {MadeHole[]} holes         the 100 holes, hole 1 first
 */

/**
 * One of the 100 holes as check-matrix sees it: the mean of its grains' corrected
 * dose rates relative to the overall mean. Its place and numbers are null where it
 * holds no grain used.
 * @typedef {Object} CheckedHole
 * @property {number} hole
 * @property {number} used
 * @property {number} setAside
 * @property {number|null} row
 * @property {number|null} column
 * @property {number|null} mean
 * @property {number|null} standardError
 */

/**
 * A trend left in the hole means, with its two-sided p-value.
 * @typedef {Object} TrendLeft
 * @property {number} estimate        relative
 * @property {number} standardError
 * @property {number} p
 */

/**
 * The chi-square of the hole means under the matrix turned or mirrored.
 * @typedef {Object} OrientationFit
 * @property {string} name            "as it is", "turned a quarter clockwise", ...
 * @property {number} chiSquare
 */

/**
 * One grain of the check: its De times the factor under it.
 * @typedef {Object} CheckedGrain
 * @property {number} line            its row's line in the doses table
 * @property {number} position
 * @property {number} grain
 * @property {number} de
 * @property {number} factor
 * @property {number} corrected       de * factor
 */

/**
 * A matrix checked against a calibration measurement.
 * @typedef {Object} MatrixChecked
 * @property {true} ok
 * @property {string} error             always ""
 * @property {null} errorOrigin
 * @property {null} errorCode
 * @property {string} hint              always ""
 * @property {string} errorFile         always ""
 * @property {string} stdout            exactly what `kalvenor-cli check-matrix` prints on stdout
 * @property {string} verdict           its last line
 * @property {boolean} significant      structure is left: kalvenor-cli's exit status is 3
 * @property {number} grainsUsed
 * @property {number} grainsSetAside
 * @property {number} grainScatter
 * @property {number} holesUsed
 * @property {number} chiSquare
 * @property {number} degreesOfFreedom
 * @property {number} spreadP
 * @property {TrendLeft} slopeX         per mm along x
 * @property {TrendLeft} slopeY         per mm along y
 * @property {TrendLeft} radial         from the centre to a corner hole
 * @property {number} moransI
 * @property {number} moransExpected
 * @property {number} moransP
 * @property {OrientationFit[]} orientations   the matrix as it is first, then its seven
 *                                      other rotations and mirror images
 * @property {string|null} betterOrientation   the one that explains the data clearly better
 * @property {CheckedHole[]} holes      the 100 holes, hole 1 first
 * @property {CheckedGrain[]} grains    in the doses table's order
 */

/**
 * Making or checking a matrix that failed.
 * @typedef {Object} CalibrationRefused
 * @property {false} ok
 * @property {string} error             "file": exactly what kalvenor-cli prints on stderr
 *                                      after "<path>: ", the path that of errorFile's input
 * @property {ErrorOrigin} errorOrigin
 * @property {ErrorCode} errorCode      what kind of failure it is
 * @property {string} hint              "file": the hint kalvenor-cli prints after
 *                                      "<path>: hint: ", where it has one; else ""
 * @property {string} errorFile         "calibration" or "doses": the input the error
 *                                      concerns; "" for the others
 */

/** @typedef {MatrixBuilt|CalibrationRefused} BuildMatrixResult */
/** @typedef {MatrixChecked|CalibrationRefused} CheckMatrixResult */

/**
 * What a pass did, in numbers and as kalvenor-cli's summary line.
 * @typedef {Object} PassSummary
 * @property {number} corrected   records whose dose was multiplied
 * @property {number} groups      disc groups accepted
 * @property {number} unchanged   records copied as they are
 * @property {string} text        "2400 single-grain records corrected in 24 disc groups, 48 records copied unchanged"
 */

/**
 * A disc named by its records' run, set and position.
 * @typedef {Object} DiscKey
 * @property {number} run
 * @property {number} set
 * @property {number} position
 */

/**
 * Nothing was corrected: the file holds no single-grain records with data.
 * @typedef {Object} NothingCorrectedWarning
 * @property {"nothing-corrected"} kind
 * @property {string} text        as kalvenor-cli prints it after "<path>: "
 */

/**
 * Single-grain records of one disc were corrected with the geometry of another
 * disc's group (their own disc has no disc group there).
 * @typedef {Object} BorrowedGeometryWarning
 * @property {"borrowed-geometry"} kind
 * @property {string} text        as kalvenor-cli prints it after "<path>: "
 * @property {DiscKey} records    the disc the records belong to
 * @property {DiscKey} group      the disc group whose geometry they took
 * @property {number} groupOffset byte offset of that group's grain-1 record
 * @property {number} count       how many records
 */

/** @typedef {NothingCorrectedWarning|BorrowedGeometryWarning} PassWarning */

/**
 * A disc group the pass accepted, for the pictures.
 * @typedef {Object} DiscPicture
 * @property {number} run
 * @property {number} set
 * @property {number} position
 * @property {number} offset          byte offset of its grain-1 record
 * @property {number} centreX
 * @property {number} centreY
 * @property {number} cornerSpacing
 * @property {Int16Array} grains      [grain, row, column] for each single-grain record
 *                                    of this disc corrected with its geometry (the first
 *                                    200; of the first 100,000 discs)
 */

/**
 * One disc of a carousel position, as the report lists it.
 * @typedef {Object} PositionDisc
 * @property {number} run
 * @property {number} set
 * @property {number} x       centre, rescaled by the disc's corner spacing
 * @property {number} y
 * @property {number} a       rotation in degrees, -135 to 45
 */

/**
 * Mean, standard error and standard deviation.
 * @typedef {Object} SpreadNumbers
 * @property {number} mean
 * @property {number} se
 * @property {number} sd
 */

/**
 * The outlier test on one axis of a position's centres.
 * @typedef {Object} AxisTest
 * @property {number|null} ratio  the farthest disc's distance from the mean in SDs;
 *                                null when the values do not vary at all
 * @property {number} disc        index in the position's discs of the farthest disc
 * @property {boolean} outlier    ratio above the critical value
 */

/**
 * The outlier test (Grubbs, 1 %) of a position.
 * @typedef {Object} OutlierTest
 * @property {number} critical    the critical value for the position's disc count
 * @property {AxisTest} x
 * @property {AxisTest} y
 */

/**
 * A position's statistics (five or more discs).
 * @typedef {Object} PositionNumbers
 * @property {SpreadNumbers} x
 * @property {SpreadNumbers} y
 * @property {SpreadNumbers} angle
 * @property {SpreadNumbers} diff    of the changes of angle
 * @property {number|null} t         t-test of the changes of angle; null when they do not vary
 * @property {number|null} p
 * @property {OutlierTest} outlierTest
 */

/**
 * One carousel position of the report.
 * @typedef {Object} PositionReport
 * @property {number} position         1 to 48
 * @property {boolean} outlier         the report titles it "[Pn]"
 * @property {PositionDisc[]} discs    in file order
 * @property {number[]} differences    each disc's change of angle from the one before
 * @property {PositionNumbers|null} statistics   null with fewer than five discs
 * @property {string[][]} lines        the report's five lines of this position
 *                                     (label, x, y, angle, "1st diff angle"), each as its
 *                                     items, every number written as the report writes it
 */

/**
 * The t-test over the changes of angle of every position that passed.
 * @typedef {Object} OverallReport
 * @property {number} count        N, the accepted changes of angle
 * @property {number} mean
 * @property {number} se
 * @property {number} sd
 * @property {number|null} t
 * @property {number|null} p
 * @property {string[][]} lines    the report's first four lines ("BIN file: ...", the
 *                                 title, the headings, the values), each as its items;
 *                                 a value keeps its decimal separator, also a comma
 */

/**
 * The statistics report as data.
 * @typedef {Object} StatisticsResult
 * @property {PositionReport[]} positions   positions with discs, in increasing order
 * @property {OverallReport|null} overall   null with five or fewer accepted changes
 */

/**
 * How a correction ended and what it made.
 * @typedef {Object} CorrectionResult
 * @property {"done"|"failed"|"cancelled"} state
 * @property {string} error              failed: the message ("file": exactly what
 *                                       `kalvenor-cli correct` prints after "<path>: "); else ""
 * @property {ErrorOrigin|null} errorOrigin   failed: where the failure came from; else null
 * @property {ErrorCode|null} errorCode  failed: what kind of failure it is; else null
 * @property {string} hint               failed: what `kalvenor-cli correct` prints after
 *                                       "<path>: hint: " (the failure in plain words; a
 *                                       record cut short names the bytes it needed and
 *                                       the file had); "" where it prints none
 * @property {string} correctedName      "run1_UniCorr.BIN" or ".binx"; "" before the version is known
 * @property {string} reportName         "run1_UniCorr_statistics.csv"; "" likewise
 * @property {string} factorsName        "run1_UniCorr_factors.csv"; "" likewise
 * @property {string[]} stdout           done: the lines `kalvenor-cli correct` prints on
 *                                       stdout for the file (the success line, the summary)
 * @property {PassSummary|null} summary  done: what the pass did
 * @property {PassWarning[]} warnings    done: the warnings kalvenor-cli prints on stderr
 * @property {string} report             done with statistics: the report's text; its
 *                                       "BIN file: " line names the file without a folder
 * @property {string} factors            done with factors: the factors table
 * @property {DiscPicture[]} discs       done: every accepted disc group, in file order
 * @property {StatisticsResult|null} statistics   done with statistics: the report as data
 */

/**
 * Worker to page: send the data file's bytes from `offset`, `length` of them (the
 * page reads the file; the worker does not).
 * @typedef {Object} SliceRequest
 * @property {"slice-request"} type
 * @property {number} stream   which run of requests this belongs to: a pass that
 *                             jumps starts another, and slices of an older one
 *                             are dropped
 * @property {number} offset
 * @property {number} length
 */

/**
 * Page to worker: the bytes a SliceRequest asked for (transferred), or why they
 * could not be read.
 * @typedef {Object} SliceMessage
 * @property {"slice"} type
 * @property {number} stream
 * @property {number} offset
 * @property {number} length
 * @property {ArrayBuffer|null} bytes   the slice is its first `length` bytes
 * @property {string|null} error
 * @property {boolean} changed           the error is that the file changed after it was chosen
 */

/**
 * Worker to page: the buffer of a slice the pass is through, given back
 * (transferred) to be read into again.
 * @typedef {Object} SpentSliceMessage
 * @property {"spent-slice"} type
 * @property {ArrayBuffer} bytes
 */

/**
 * Page to worker, first: make the core, before or while its job comes.
 * @typedef {Object} CoreMessage
 * @property {"core"} type
 * @property {WebAssembly.Module|null} module   the core, compiled once by the page
 *                                              (null: the worker has a stand-in)
 * @property {{ count: number, bytes: number }|null} sliceBuffers   buffers for the
 *     page to read a data file's slices into, made while the worker waits for its
 *     job and given to the page (SpentSliceMessage) when a correction starts
 */

/**
 * Page to worker: read a matrix file.
 * @typedef {Object} MatrixJob
 * @property {"matrix"} type
 * @property {Uint8Array} bytes
 * @property {string} decimalSeparator
 * @property {string} name
 */

/**
 * Page to worker: make a matrix from a calibration measurement, or check one against
 * it, with the options of buildMatrix() or checkMatrix() (web/API.md).
 * @typedef {Object} CalibrationJob
 * @property {"build-matrix"|"check-matrix"} type
 * @property {Object} options
 */

/**
 * Worker to page: the result of a CalibrationJob.
 * @typedef {Object} CalibrationMessage
 * @property {"calibration"} type
 * @property {BuildMatrixResult|CheckMatrixResult} result
 */

/**
 * Page to worker: warm the core up (a small demo pass whose result is dropped), so
 * that the engine has compiled the pass's code well before the first file.
 * @typedef {Object} WarmUpJob
 * @property {"warm-up"} type
 */

/**
 * Worker to page: the warm-up ended.
 * @typedef {Object} WarmedMessage
 * @property {"warmed"} type
 * @property {boolean} ran   false where the core could not run it
 */

/**
 * Page to worker: correct one data file.
 * @typedef {Object} CorrectionJob
 * @property {"correct"} type
 * @property {string} name
 * @property {number} size         the data file's size in bytes
 * @property {number} sliceBytes   how many bytes to ask for at a time
 * @property {number} slicesAhead  how many slices to ask for before the first has come
 * @property {number} outputSliceBytes   the corrected bytes go into Blob parts, or
 *                                 OutputMessages, of this size
 * @property {Float64Array} matrix
 * @property {boolean} statistics
 * @property {boolean} factors
 * @property {string} decimalSeparator
 * @property {boolean} giveBackSlices   the page reads into the slices' buffers again
 *                                 (SpentSliceMessage); elsewhere a slice is the worker's
 * @property {boolean} checkBytes  the bytes the pass read are fingerprinted, and the
 *                                 result offered only when they are the file's bytes as
 *                                 chosen (chosenBytes), or, without those, when a second
 *                                 reading after the pass agrees
 * @property {string|null} chosenBytes   the file's fingerprint when it was chosen
 *                                 (FingerprintMessage), or null
 * @property {boolean} askTarget   the page says where the corrected bytes go once it
 *                                 knows the outputs' names (OutputsMessage, TargetMessage)
 */

/**
 * Page to worker: fingerprint a data file's bytes as they are now, read in slices as
 * a correction reads them (SliceRequest, SliceMessage).
 * @typedef {Object} FingerprintJob
 * @property {"fingerprint"} type
 * @property {number} size
 * @property {number} sliceBytes
 * @property {number} slicesAhead
 * @property {boolean} giveBackSlices
 */

/**
 * Worker to page: the fingerprint job's result.
 * @typedef {Object} FingerprintMessage
 * @property {"fingerprint"} type
 * @property {string|null} value   null when the file could not be read to its end
 */

/**
 * Worker to page (with askTarget): the names of the pass's outputs, before the first
 * byte of the corrected file. The pass waits for a TargetMessage meanwhile.
 * @typedef {Object} OutputsMessage
 * @property {"outputs"} type
 * @property {{ correctedName: string, reportName: string, factorsName: string }} names
 */

/**
 * Page to worker: where the corrected bytes go: to the page, in OutputMessages as
 * they are made (toPage), or into the Blob of the CorrectionMessage.
 * @typedef {Object} TargetMessage
 * @property {"target"} type
 * @property {boolean} toPage
 */

/**
 * Worker to page (toPage): the next bytes of the corrected file, in file order.
 * @typedef {Object} OutputMessage
 * @property {"output"} type
 * @property {ArrayBuffer|Blob} bytes
 */

/**
 * Worker to page: how far the pass is.
 * @typedef {Object} ProgressMessage
 * @property {"progress"} type
 * @property {number} done    bytes of the file done
 * @property {number} total   the file's size
 */

/**
 * Worker to page: the matrix job's result.
 * @typedef {Object} MatrixMessage
 * @property {"matrix"} type
 * @property {MatrixResult} result
 */

/**
 * Worker to page, before a CorrectionMessage whose result has discs: the discs, which
 * the result then leaves out.
 * @typedef {Object} DiscsMessage
 * @property {"discs"} type
 * @property {DiscPicture[]} discs
 */

/**
 * Worker to page: the correction job's result.
 * @typedef {Object} CorrectionMessage
 * @property {"correction"} type
 * @property {CorrectionResult} result
 * @property {Blob|null} corrected    done: the corrected file (null when it went to
 *                                    the page in OutputMessages)
 * @property {{ report: Blob|null, factors: Blob|null }} tables   done: the result's
 *                                    report and factors table as files (text/csv), those
 *                                    asked for
 */

/**
 * Worker to page: the core could not run at all.
 * @typedef {Object} FatalMessage
 * @property {"fatal"} type
 * @property {string} message
 */

const KalvenorTypes = (() => {
    // The code of a failure JavaScript itself met, by where it came from.
    const ORIGIN_CODES = { usage: "bad_call", callback: "callback_failed", memory: "out_of_memory" };
    function code_of(errorOrigin) {
        return errorOrigin ? ORIGIN_CODES[errorOrigin] || "internal" : null;
    }

    /**
     * A matrix file that was not read.
     * @param {string} error
     * @param {ErrorOrigin} errorOrigin
     * @param {ErrorCode} [errorCode]   by default the origin's
     * @returns {MatrixRefused}
     */
    function matrixRefused(error, errorOrigin, errorCode = code_of(errorOrigin)) {
        return { ok: false, error, errorOrigin, errorCode, hint: "" };
    }

    /**
     * Making or checking a matrix refused before it reached the core, or a core that
     * could not run it.
     * @param {string} error
     * @param {ErrorOrigin} errorOrigin
     * @returns {CalibrationRefused}
     */
    function calibrationRefused(error, errorOrigin) {
        return { ok: false, error, errorOrigin, errorCode: code_of(errorOrigin), hint: "", errorFile: "" };
    }

    /**
     * A correction that ended without the core's result: refused before it began, or
     * stopped by the page. `names` are the file's output names where known.
     * @param {"failed"|"cancelled"} state
     * @param {string} error
     * @param {ErrorOrigin|null} errorOrigin
     * @returns {CorrectionResult}
     */
    function correctionEnded(state, error, errorOrigin, names = {}, errorCode = code_of(errorOrigin)) {
        return {
            state,
            error,
            errorOrigin,
            errorCode,
            hint: "",
            correctedName: names.correctedName || "",
            reportName: names.reportName || "",
            factorsName: names.factorsName || "",
            stdout: [],
            summary: null,
            warnings: [],
            report: "",
            factors: "",
            discs: [],
            statistics: null,
        };
    }

    /**
     * A correction the page's machinery could not run.
     * @param {string} error
     * @returns {CorrectionResult}
     */
    function correctionFailed(error, errorOrigin = "internal", errorCode = code_of(errorOrigin)) {
        return correctionEnded("failed", error, errorOrigin, {}, errorCode);
    }

    // The browser reads a file as it was when it was chosen, and refuses to read it
    // once it has changed since: whatever was read of it cannot be trusted.
    const FILE_CHANGED = "The file changed after it was chosen: choose it again to correct it as it is now";

    /** @returns {CorrectionResult} */
    function fileChanged() {
        return correctionEnded("failed", FILE_CHANGED, "file", {}, "file_changed");
    }

    return { matrixRefused, calibrationRefused, correctionEnded, correctionFailed, fileChanged, FILE_CHANGED };
})();

if (typeof module === "object" && module.exports) module.exports = KalvenorTypes;
