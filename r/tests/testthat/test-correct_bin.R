# correct_bin() against `kalvenor-cli correct` on the same input, in the same folder
# (the report names the data file's path): every byte written, every count, every
# warning.
outputs_of <- function(file, version) {
  base <- sub("\\.[^.]*$", "", file)
  corrected <- paste0(base, if (version <= 4) "_UniCorr.BIN" else "_UniCorr.binx")
  c(corrected = corrected,
    report = paste0(base, "_UniCorr_statistics.csv"),
    factors = paste0(base, "_UniCorr_factors.csv"))
}

test_that("each version is corrected to the command-line tool's bytes", {
  dir <- scratch()
  cases <- list(list(version = 3, separator = "."), list(version = 4, separator = "."),
                list(version = 6, separator = "."), list(version = 7, separator = "."),
                list(version = 8, separator = "."), list(version = 8, separator = "\u00b7"))
  for (case in cases) {
    label <- paste0("version ", case$version, ", separator ", case$separator)
    matrix_file <- demo_matrix(dir, case$separator)
    file <- demo_binfile(dir, case$version)
    written <- outputs_of(file, case$version)

    cli <- run(programs()$cli, c("correct", "--matrix", matrix_file, "--stats", "--factors",
                                 "--decimal-separator", case$separator, file))
    expect_equal(cli$status, 0, label = label)
    expected <- lapply(written, bytes)
    unlink(written)

    result <- correct_bin(file, matrix_file, statistics = TRUE, factors = TRUE,
                          decimal_separator = case$separator, progress = FALSE)
    expect_equal(result$status, "corrected", label = label)
    expect_equal(unlist(result[1, c("corrected", "report", "factors")]), written,
                 ignore_attr = TRUE, label = label)
    for (part in names(written)) {
      expect_identical(bytes(written[[part]]), expected[[part]], label = paste(label, part))
    }
    summary <- sprintf("%.0f single-grain records corrected in %.0f disc groups, %.0f records copied unchanged",
                       result$records_corrected, result$disc_groups, result$records_copied)
    expect_equal(summary, cli$stdout[2], label = label)
    expect_equal(sprintf("%s: warning: %s", file, result$warnings[[1]]), cli$stderr, label = label)
    expect_true(is.na(result$error) && is.na(result$code), label = label)
    unlink(c(written, file))
  }
})

test_that("a file's failure is the command-line tool's, and the next file is corrected", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  good <- demo_binfile(dir, 8, "good.binx")
  whole <- bytes(good)
  unsupported <- file.path(dir, "v5.binx")
  writeBin(c(as.raw(c(5, 0)), whole[-(1:2)]), unsupported)
  cut_short <- file.path(dir, "short.binx")
  writeBin(whole[1:(length(whole) - 100)], cut_short)
  missing <- file.path(dir, "missing.binx")
  cases <- list(list(file = unsupported, code = "unsupported_version"),
                list(file = cut_short, code = "record_cut_short"),
                list(file = missing, code = "cannot_open"))
  for (case in cases) {
    cli <- run(programs()$cli, c("correct", "--matrix", matrix_file, "--decimal-separator", ".",
                                 case$file, good))
    expect_equal(cli$status, 1)
    result <- correct_bin(c(case$file, good), matrix_file, decimal_separator = ".",
                          progress = FALSE)
    expect_equal(result$status, c("failed", "corrected"), label = case$code)
    expect_equal(result$error[1], cli$stderr[1])
    expect_equal(result$code[1], case$code)
    expect_true(is.na(result$corrected[1]))
    # Nothing beside the inputs but the good file's corrected copy.
    expect_setequal(list.files(dir), c("matrix.csv", "good.binx", "good_UniCorr.binx",
                                       "v5.binx", "short.binx"))
  }
})

test_that("a call that would write over its inputs writes nothing, as the tool words it", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  a <- demo_binfile(dir, 3, "a.bin")
  # a.bin's corrected copy would replace the matrix; a.bin twice writes one path twice.
  taken <- file.path(dir, "a_UniCorr.BIN")
  file.copy(matrix_file, taken)
  cli <- run(programs()$cli, c("correct", "--matrix", taken, "--decimal-separator", ".", a, a))
  expect_equal(cli$status, 1)
  e <- condition_of(correct_bin(c(a, a), taken, decimal_separator = ".", progress = FALSE))
  expect_s3_class(e, "kalvenor_call_refused")
  expect_equal(strsplit(conditionMessage(e), "\n")[[1]], cli$stderr)
  expect_setequal(list.files(dir), c("matrix.csv", "a.bin", "a_UniCorr.BIN"))
  expect_identical(bytes(taken), bytes(matrix_file))
})

test_that("a matrix from memory corrects as its file does", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  file <- demo_binfile(dir, 6)
  first <- correct_bin(file, matrix_file, decimal_separator = ".", progress = FALSE)
  expected <- bytes(first$corrected)
  m <- read_correction_matrix(matrix_file, ".")
  attributes(m) <- list(dim = dim(m))
  again <- correct_bin(file, m, progress = FALSE)
  expect_identical(bytes(again$corrected), expected)
  expect_error(correct_bin(file, m[-1, ], progress = FALSE), "119 x 119")
})

test_that("an interrupt leaves the file being corrected as it was, with nothing beside it", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  file <- demo_binfile(dir, 8)  # more than one progress step long
  m <- read_correction_matrix(matrix_file, ".")
  # Ctrl-C as R gets it: SIGINT, noticed at the pass's next progress step.
  interrupt <- function(fraction) tools::pskill(Sys.getpid(), tools::SIGINT)
  interrupted <- tryCatch({
    kv_correct_file(file, m, TRUE, TRUE, ".", interrupt, file)
    FALSE
  }, interrupt = function(i) TRUE)
  expect_true(interrupted)
  expect_setequal(list.files(dir, all.files = TRUE, no.. = TRUE), c("matrix.csv", "sample_v8.binx"))
})

test_that("a corrected copy is corrected again only with again = TRUE", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  copy <- demo_binfile(dir, 8, "run_UNICORR.binx")
  cli <- run(programs()$cli, c("correct", "--matrix", matrix_file, "--decimal-separator", ".",
                               copy))
  expect_equal(cli$status, 1)
  refused <- correct_bin(copy, matrix_file, decimal_separator = ".", progress = FALSE)
  expect_equal(refused$status, "failed")
  expect_equal(refused$code, "named_like_corrected_copy")
  # The tool's words, with R's way of saying so in place of its option.
  expect_equal(refused$error, sub("Give --again", "Set again = TRUE", cli$stderr[1], fixed = TRUE))
  expect_setequal(list.files(dir), c("matrix.csv", "run_UNICORR.binx"))

  cli_again <- run(programs()$cli, c("correct", "--again", "--matrix", matrix_file,
                                     "--decimal-separator", ".", copy))
  expect_equal(cli_again$status, 0)
  expected <- bytes(file.path(dir, "run_UNICORR_UniCorr.binx"))
  unlink(file.path(dir, "run_UNICORR_UniCorr.binx"))
  result <- correct_bin(copy, matrix_file, decimal_separator = ".", again = TRUE,
                        progress = FALSE)
  expect_equal(result$status, "corrected")
  expect_identical(bytes(result$corrected), expected)
})

test_that("an input named like a killed pass's leftover is corrected, not removed", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  first <- demo_binfile(dir, 8, "a.binx")
  named_like_leftover <- demo_binfile(dir, 8, ".data.kalvenor-abcdefgh.tmp")
  result <- correct_bin(c(first, named_like_leftover), matrix_file, decimal_separator = ".",
                        progress = FALSE)
  expect_equal(result$status, c("corrected", "corrected"))
  expect_true(file.exists(named_like_leftover))
})
