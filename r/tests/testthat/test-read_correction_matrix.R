test_that("a matrix reads with its file, digest and separator", {
  dir <- scratch()
  path <- demo_matrix(dir, "\u00b7")
  m <- read_correction_matrix(path, "\u00b7")
  expect_equal(dim(m), c(119L, 119L))
  expect_equal(attr(m, "file"), path)
  expect_equal(attr(m, "separator"), "\u00b7")
  # The digest of the file's bytes, as sha256sum gives it where there is one.
  sha256sum <- Sys.which("sha256sum")
  skip_if(sha256sum == "")
  expect_equal(attr(m, "sha256"), substr(run(sha256sum, path)$stdout, 1, 64))
})

test_that("a bad matrix file fails with the command-line tool's text, hint and code", {
  dir <- scratch()
  good <- readLines(demo_matrix(dir))
  bad_value <- good
  bad_value[9] <- sub(",[^,]*", ",1.0x", bad_value[9])
  short_line <- good
  short_line[12] <- "row 5,1,2,3"
  cases <- list(
    list(lines = NULL, code = "cannot_open", line = NA_real_),
    list(lines = bad_value, code = "invalid_value", line = 9),
    list(lines = short_line, code = "too_few_values", line = 12),
    list(lines = good[1:50], code = "matrix_too_short", line = NA_real_)
  )
  for (case in cases) {
    path <- file.path(dir, paste0(case$code, ".csv"))
    if (!is.null(case$lines)) writeLines(case$lines, path)
    cli <- run(programs()$cli, c("matrix", "--decimal-separator", ".", path))
    expect_equal(cli$status, 1, label = case$code)
    e <- condition_of(read_correction_matrix(path, "."))
    expect_s3_class(e, c(paste0("kalvenor_", case$code), "kalvenor_error"))
    # The tool's two lines: the failure, then its hint.
    expect_equal(conditionMessage(e), cli$stderr[1], label = case$code)
    expect_equal(paste0(path, ": hint: ", e$hint), cli$stderr[2], label = case$code)
    expect_length(cli$stderr, 2)
    expect_equal(e$line, case$line, label = case$code)
  }
})
