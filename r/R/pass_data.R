# Runs a pass over each file for its data alone (nothing is written) and binds what
# `part` picks from each into one data frame with the file's name in front.
pass_data <- function(files, matrix, decimal_separator, progress, statistics, factors, part) {
  files <- check_files(files)
  decimal_separator <- check_separator(decimal_separator)
  matrix <- as_correction_matrix(matrix, decimal_separator)
  results <- lapply(files, function(file) {
    bar <- file_progress(progress)
    on.exit(bar$close())
    result <- kv_pass_data(file, matrix, statistics, factors, decimal_separator, bar$update)
    if (!result$ok) stop(kalvenor_condition(result$error))
    result
  })
  bind <- function(name) {
    frames <- Map(function(file, result) {
      columns <- result[[name]]
      rows <- if (length(columns) > 0) length(columns[[1]]) else 0
      cbind(data.frame(FILE = rep(file, rows), stringsAsFactors = FALSE),
            as.data.frame(columns, stringsAsFactors = FALSE))
    }, files, results)
    frame <- do.call(rbind, unname(frames))
    rownames(frame) <- NULL
    frame
  }
  if (length(part) == 1) bind(part) else stats::setNames(lapply(part, bind), part)
}

#' Disc-position statistics
#'
#' The statistics report of each file (how reproducibly each disc sat in the
#' carousel) as data frames, with numbers as numbers whatever the locale. The pass
#' runs for its data alone: nothing is written.
#'
#' @inheritParams correct_bin
#' @return A list of three data frames, each with the data file in `FILE`:
#'   `positions`, one row per carousel position that holds discs (`POSITION`,
#'   `discs`; mean, standard error and standard deviation of the centre's `x` and
#'   `y`, of the `angle` and of its change from disc to disc, `diff`; the Grubbs
#'   test's `critical` value and the `x_ratio` and `y_ratio` it is compared with,
#'   and whether the position is an `outlier`; the t-test of the changes of angle,
#'   `diff_t` and `diff_p`; `NA` for positions with fewer than five discs, which get
#'   no statistics); `discs`, one row per disc (`POSITION`, `RUN`, `SET`, centre `x`
#'   and `y`, `angle` in degrees); `overall`, the test over the changes of angle of
#'   every position that passed (no row for a file with too few).
#'   A file that fails gives an error as [correct_bin()] words it.
#' @export
disc_statistics <- function(files, matrix, decimal_separator = NULL, progress = interactive()) {
  pass_data(files, matrix, decimal_separator, progress, statistics = TRUE, factors = FALSE,
            part = c("positions", "discs", "overall"))
}

#' Per-grain correction factors
#'
#' The factor applied to each corrected single-grain record, as `correct_bin(...,
#' factors = TRUE)` writes it to the factors table, as a data frame ready to
#' [merge()] with per-grain results of the R package Luminescence on `POSITION` and
#' `GRAIN` (and `RUN` and `SET`). The pass runs for its data alone: nothing is
#' written.
#'
#' @inheritParams correct_bin
#' @return A data frame, one row per corrected record: `FILE`, `RECORD` (its index
#'   in the file, from 0), `OFFSET` (its byte offset), `RUN`, `SET`, `POSITION`,
#'   `GRAIN`, the grain's `X` and `Y` coordinates, the matrix cell `ROW` and `COLUMN`
#'   (from 0), the `FACTOR`, and the dose before and after, `DOSE_BEFORE` and
#'   `DOSE_AFTER`. A file that fails gives an error as [correct_bin()] words it.
#' @export
grain_factors <- function(files, matrix, decimal_separator = NULL, progress = interactive()) {
  pass_data(files, matrix, decimal_separator, progress, statistics = FALSE, factors = TRUE,
            part = "factors")
}
