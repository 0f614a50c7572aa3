#' kalvenor: correct single-grain doses for the source's non-uniform field
#'
#' Reads a 119 x 119 correction matrix, writes corrected copies of BIN/BINX files in
#' which every single-grain dose is multiplied by the factor under its grain, and
#' gives the disc-position statistics and the per-grain factors as data frames. The
#' files and texts are those of the command-line tool `kalvenor-cli`, made by the
#' same core.
#'
#' @useDynLib kalvenor, .registration = TRUE
#' @importFrom Rcpp evalCpp
#' @keywords internal
"_PACKAGE"
