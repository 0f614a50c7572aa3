#' Read a correction matrix
#'
#' Reads a correction-matrix CSV file (119 data lines of 119 factors each) as the
#' command-line tool does.
#'
#' @param path The matrix file.
#' @param decimal_separator The character that separates a value's integer part from
#'   its fraction, besides the full stop, which always does. `NULL` takes the
#'   locale's, as the command-line tool does (from `LC_ALL`, `LC_NUMERIC` or `LANG`).
#' @return A 119 x 119 numeric matrix, row index first (row 60, column 60 lies under
#'   the disc centre), with attributes `file` (the file's absolute path), `sha256`
#'   (the SHA-256 of the bytes read) and `separator` (the decimal separator used).
#'   A file that cannot be read gives an error of class `kalvenor_error` and
#'   `kalvenor_<code>` (for instance `kalvenor_cannot_open`, `kalvenor_invalid_value`,
#'   `kalvenor_too_few_values`) whose message is the command-line tool's line for the
#'   failure, and whose fields `line` and `offset` say where it was met.
#' @examples
#' path <- tempfile(fileext = ".csv")
#' # Six header lines, then 119 data lines: a label and 119 factors.
#' writeLines(c(rep("a uniform field", 6), rep(paste0("row", strrep(",1.0", 119)), 119)), path)
#' m <- read_correction_matrix(path, decimal_separator = ".")
#' dim(m)
#' attr(m, "sha256")
#' unlink(path)
#' @export
read_correction_matrix <- function(path, decimal_separator = NULL) {
  if (!is.character(path) || length(path) != 1 || is.na(path)) {
    stop("path must name one file", call. = FALSE)
  }
  result <- kv_read_matrix(enc2utf8(path), check_separator(decimal_separator))
  if (!result$ok) stop(kalvenor_condition(result$error))
  structure(result$values, file = result$file, sha256 = result$sha256,
            separator = result$separator)
}
