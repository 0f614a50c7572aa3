# The core's failures as R conditions: the message is the command-line tool's line
# for it, `hint` the hint it prints after that line ("" where there is none), and the
# class names the failure's code, so that callers can catch one
# kind of failure (tryCatch(..., kalvenor_cannot_open = ...)) or all of them
# (kalvenor_error).
kalvenor_condition <- function(fields, call = NULL) {
  structure(
    class = c(paste0("kalvenor_", fields$code), "kalvenor_error", "error", "condition"),
    list(message = fields$message, call = call, code = fields$code,
         hint = if (is.null(fields$hint)) "" else fields$hint,
         line = fields$line, offset = fields$offset)
  )
}

# A matrix argument as the core takes it: the matrix of a file named by `matrix`, or a
# 119 x 119 numeric matrix as it is.
as_correction_matrix <- function(matrix, decimal_separator) {
  if (is.character(matrix)) {
    return(read_correction_matrix(matrix, decimal_separator))
  }
  if (!is.matrix(matrix) || !is.numeric(matrix) || !identical(dim(matrix), c(119L, 119L))) {
    stop("matrix must be a file name or a 119 x 119 numeric matrix", call. = FALSE)
  }
  matrix
}

check_files <- function(files) {
  if (!is.character(files) || length(files) == 0 || anyNA(files)) {
    stop("files must name one or more files", call. = FALSE)
  }
  enc2utf8(files)
}

check_separator <- function(decimal_separator) {
  if (!is.null(decimal_separator) &&
        (!is.character(decimal_separator) || length(decimal_separator) != 1 ||
           is.na(decimal_separator))) {
    stop("decimal_separator must be NULL or one character", call. = FALSE)
  }
  if (is.null(decimal_separator)) NULL else enc2utf8(decimal_separator)
}

# A text progress bar for one file when `show` holds, and the function the pass
# tells how far it is; close() ends the bar's line.
file_progress <- function(show) {
  if (!isTRUE(show)) {
    return(list(update = NULL, close = function() invisible(NULL)))
  }
  bar <- utils::txtProgressBar(min = 0, max = 1, style = 3)
  list(update = function(fraction) utils::setTxtProgressBar(bar, fraction),
       close = function() close(bar))
}
