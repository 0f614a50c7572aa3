# A corrected file read back with the R package Luminescence: each corrected
# record's dose is its dose before times the factor grain_factors() gives for its
# run, set, position and grain, and nothing else in the file changed.
test_that("Luminescence reads multiplied doses and nothing else changed", {
  skip_if_not_installed("Luminescence")
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  read <- function(path) {
    suppressWarnings(Luminescence::read_BIN2R(path, verbose = FALSE, fastForward = FALSE,
                                              duplicated.rm = FALSE))
  }
  for (version in c("03", "04")) {
    file <- luminescence_file(dir, version)
    corrected <- correct_bin(file, matrix_file, decimal_separator = ".", progress = FALSE)
    expect_gt(corrected$records_corrected, 0)
    before <- read(file)
    after <- read(corrected$corrected)
    expect_identical(after@DATA, before@DATA)
    changed <- names(before@METADATA)[!mapply(identical, before@METADATA, after@METADATA)]
    expect_setequal(changed, c("IRR_TIME", "FNAME"))

    factors <- grain_factors(file, matrix_file, decimal_separator = ".", progress = FALSE)
    expect_equal(nrow(factors), corrected$records_corrected)
    keys <- c("RUN", "SET", "POSITION", "GRAIN")
    # One row for each corrected record, found by its keys.
    merged <- merge(after@METADATA, factors, by = keys)
    expect_equal(nrow(merged), nrow(factors))
    expect_equal(merged$IRR_TIME, merged$DOSE_AFTER)
    i <- factors$RECORD + 1
    expect_equal(before@METADATA[i, keys], factors[keys], ignore_attr = TRUE)
    expect_equal(before@METADATA$IRR_TIME[i], factors$DOSE_BEFORE)
    # The dose is stored as a 32-bit float: the product rounded to float.
    expect_equal(after@METADATA$IRR_TIME[i], factors$DOSE_BEFORE * factors$FACTOR,
                 tolerance = 1e-6)
    # Records that were not corrected kept their dose.
    untouched <- setdiff(seq_len(nrow(before@METADATA)), factors$RECORD + 1)
    expect_identical(after@METADATA$IRR_TIME[untouched], before@METADATA$IRR_TIME[untouched])
  }
})
