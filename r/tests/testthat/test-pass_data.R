# disc_statistics() and grain_factors() against the report and the factors table the
# command-line tool writes for the same file; neither function writes anything.
test_that("grain_factors() holds the factors table's rows", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  file <- demo_binfile(dir, 7)
  before <- list.files(dir)
  factors <- grain_factors(file, matrix_file, decimal_separator = ".", progress = FALSE)
  expect_setequal(list.files(dir), before)

  run(programs()$cli, c("correct", "--matrix", matrix_file, "--factors", "--decimal-separator",
                        ".", file))
  table <- utils::read.csv(file.path(dir, "sample_v7_UniCorr_factors.csv"))
  names(table) <- toupper(names(table))
  expect_equal(factors$FILE, rep(file, nrow(table)))
  expect_equal(factors[names(table)], table, ignore_attr = TRUE, tolerance = 1e-6)
  # Each factor is the matrix cell's own value, not a rounded copy.
  m <- read_correction_matrix(matrix_file, ".")
  expect_identical(factors$FACTOR, m[cbind(factors$ROW + 1, factors$COLUMN + 1)])
})

test_that("disc_statistics() holds the report's numbers", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  file <- demo_binfile(dir, 4, "sample.bin")
  before <- list.files(dir)
  st <- disc_statistics(file, matrix_file, decimal_separator = ".", progress = FALSE)
  expect_setequal(list.files(dir), before)
  expect_named(st, c("positions", "discs", "overall"))

  run(programs()$cli, c("correct", "--matrix", matrix_file, "--stats", "--decimal-separator",
                        ".", file))
  report <- strsplit(readLines(file.path(dir, "sample_UniCorr_statistics.csv")), ",")
  # A reported figure is the number rounded to the digits it shows.
  near <- function(value, text) {
    digits <- nchar(sub("^[^.]*\\.?", "", text))
    abs(value - as.numeric(text)) <= 0.5 * 10^-digits + 1e-9
  }
  # "P1,x,,,,6,4999,2.7,6.6,..." and the angle line after it: N, Mean, SE, SD; the
  # change of angle with its p-value and t-stat.
  checked <- 0
  for (i in which(vapply(report, function(f) length(f) > 6 && grepl("^P[0-9]+$", f[1]), NA))) {
    row <- st$positions[st$positions$POSITION == as.integer(sub("P", "", report[[i]][1])), ]
    if (is.na(row$x_mean)) next
    x <- report[[i]]
    expect_equal(as.integer(x[6]), row$discs)
    expect_true(near(row$x_mean, x[7]) && near(row$x_se, x[8]) && near(row$x_sd, x[9]))
    angle <- report[[i + 2]]
    expect_true(near(row$angle_mean, angle[7]) && near(row$angle_sd, angle[9]))
    diff <- report[[i + 3]]
    expect_true(near(row$diff_p, diff[4]) && near(row$diff_t, diff[5]))
    checked <- checked + 1
  }
  expect_gt(checked, 0)
  overall <- report[[which(vapply(report, function(f) "p-value" %in% f, NA))[1] + 1]]
  expect_equal(st$overall$differences, as.numeric(overall[6]))
  # The overall line shows two significant digits.
  expect_equal(signif(c(st$overall$diff_p, st$overall$diff_t), 2), as.numeric(overall[4:5]))
  expect_equal(nrow(st$discs), sum(st$positions$discs))
})

test_that("a pass for data fails as correct_bin() words it", {
  dir <- scratch()
  matrix_file <- demo_matrix(dir)
  e <- condition_of(grain_factors(file.path(dir, "none.binx"), matrix_file, ".", FALSE))
  expect_s3_class(e, "kalvenor_cannot_open")
  expect_match(conditionMessage(e), "none.binx: Cannot open file ", fixed = TRUE)
})
