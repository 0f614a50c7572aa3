#' Correct BIN/BINX files
#'
#' Writes a corrected copy of each data file beside it, as `kalvenor-cli correct`
#' does: `<name>_UniCorr.BIN` for versions 3 and 4, `<name>_UniCorr.binx` for 6, 7
#' and 8, with every single-grain dose multiplied by the factor under its grain.
#' Each file appears whole or not at all; a file that fails leaves no corrected
#' file (an earlier one stays as it was), and the next file is corrected all the
#' same.
#'
#' A call that would write over one of its own inputs (the matrix file included) or
#' write one path for two files corrects nothing: it fails with an error of class
#' `kalvenor_call_refused` whose message names each such path.
#'
#' Interrupting (Ctrl-C) stops within the file being corrected, which is left as it
#' was with nothing of its outputs written; files corrected before it stay.
#'
#' @param files The data files.
#' @param matrix A matrix from [read_correction_matrix()], a 119 x 119 numeric
#'   matrix, or the name of a matrix file.
#' @param statistics Also write each file's disc-position statistics report to
#'   `<name>_UniCorr_statistics.csv`.
#' @param factors Also write the factor applied to each corrected record to
#'   `<name>_UniCorr_factors.csv`.
#' @param decimal_separator The decimal separator of the matrix file's values and of
#'   the report's overall values line; `NULL` takes the locale's, as the command-line
#'   tool does.
#' @param again Also correct files whose names end in `_UniCorr` (before the
#'   extension, in any case), as a corrected copy's do. Without it such a file fails
#'   with code `named_like_corrected_copy` and nothing of it is written: correcting
#'   a corrected copy again multiplies every dose a second time.
#' @param progress Show a text progress bar for each file.
#' @return A data frame, one row per file: `file`; `status` ("corrected", "failed",
#'   or "incomplete" when the corrected file is in place but its report or factors
#'   table could not be written); the paths written, `corrected`, `report` and
#'   `factors` (`NA` when not written); `records_corrected`, `records_copied` and
#'   `disc_groups`; `warnings`, a list column of the pass's warnings; `error` (the
#'   command-line tool's line for the failure) and `code` (the failure's code).
#' @export
correct_bin <- function(files, matrix, statistics = FALSE, factors = FALSE,
                        decimal_separator = NULL, again = FALSE,
                        progress = interactive()) {
  files <- check_files(files)
  decimal_separator <- check_separator(decimal_separator)
  matrix <- as_correction_matrix(matrix, decimal_separator)
  statistics <- isTRUE(statistics)
  factors <- isTRUE(factors)
  matrix_file <- attr(matrix, "file")
  refusal <- kv_call_refusal(if (is.null(matrix_file)) "" else enc2utf8(matrix_file), files,
                             statistics, factors)
  if (length(refusal) > 0) {
    stop(kalvenor_condition(list(message = paste(refusal, collapse = "\n"),
                                 code = "call_refused", line = NA_real_, offset = NA_real_)))
  }
  rows <- lapply(files, function(file) {
    if (!isTRUE(again)) {
      refusal <- kv_corrected_copy_refusal(file)
      if (!is.null(refusal)) return(list(status = "failed", error = refusal))
    }
    bar <- file_progress(progress)
    on.exit(bar$close())
    kv_correct_file(file, matrix, statistics, factors, decimal_separator, bar$update,
                    c(files, matrix_file))
  })
  text_or_na <- function(row, name) {
    value <- row[[name]]
    if (is.null(value) || identical(value, "")) NA_character_ else value
  }
  number_or_na <- function(row, name) {
    value <- row[[name]]
    if (is.null(value)) NA_real_ else value
  }
  result <- data.frame(
    file = files,
    status = vapply(rows, function(r) r$status, ""),
    corrected = vapply(rows, text_or_na, "", "corrected"),
    report = vapply(rows, text_or_na, "", "report"),
    factors = vapply(rows, text_or_na, "", "factors"),
    records_corrected = vapply(rows, number_or_na, 0, "records_corrected"),
    records_copied = vapply(rows, number_or_na, 0, "records_copied"),
    disc_groups = vapply(rows, number_or_na, 0, "disc_groups"),
    error = vapply(rows, function(r) {
      if (is.null(r$error)) NA_character_ else r$error$message
    }, ""),
    code = vapply(rows, function(r) if (is.null(r$error)) NA_character_ else r$error$code, ""),
    stringsAsFactors = FALSE
  )
  result$warnings <- lapply(rows, function(r) if (is.null(r$warnings)) character() else r$warnings)
  result[c("file", "status", "corrected", "report", "factors", "records_corrected",
           "records_copied", "disc_groups", "warnings", "error", "code")]
}
