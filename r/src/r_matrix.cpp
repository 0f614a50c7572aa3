// read_correction_matrix(): the matrix file read by the core's reader, with the
// SHA-256 of the bytes it was read from.

#include <Rcpp.h>

#include <filesystem>
#include <string>

#include "matrix/file_bytes.hpp"
#include "matrix/matrix_reader.hpp"
#include "r_glue.h"
#include "runtime/path_text.hpp"
#include "runtime/sha256.hpp"
#include "runtime/utf8.hpp"

using namespace kalvenor;

// list(ok = TRUE, values, file, sha256, separator), or list(ok = FALSE, error).
// [[Rcpp::export]]
Rcpp::List kv_read_matrix(std::string path, SEXP decimal_separator) {
    const char32_t separator = r::decimal_separator_from(decimal_separator);
    try {
        // One read for the values and the digest, so that both are of the same bytes;
        // the path as the command-line tool takes it, so that failures name it alike.
        const std::string bytes = read_file_bytes(text_path(path));
        const CorrectionMatrix matrix = parse_correction_matrix(bytes, separator);
        Rcpp::NumericMatrix values(kMatrixSize, kMatrixSize);
        for (int row = 0; row < kMatrixSize; ++row) {
            for (int column = 0; column < kMatrixSize; ++column)
                values(row, column) = matrix[row][column];
        }
        return Rcpp::List::create(
            Rcpp::Named("ok") = true, Rcpp::Named("values") = values,
            Rcpp::Named("file") = path_text(std::filesystem::absolute(text_path(path))),
            Rcpp::Named("sha256") = sha256_hex(bytes),
            Rcpp::Named("separator") = encode_utf8(separator));
    } catch (const RunError& e) {
        return Rcpp::List::create(Rcpp::Named("ok") = false,
                                  Rcpp::Named("error") = r::error_fields(path, e));
    }
}
