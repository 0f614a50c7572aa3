# The tests compare the package with the command-line tool on files the demo tool
# makes; both are named by KALVENOR_CLI and KALVENOR_DEMO (`make test-r` sets them).
programs <- function() {
  cli <- Sys.getenv("KALVENOR_CLI")
  demo <- Sys.getenv("KALVENOR_DEMO")
  skip_if(cli == "" || demo == "", "KALVENOR_CLI and KALVENOR_DEMO name no programs")
  list(cli = cli, demo = demo)
}

# Runs a program; its exit status, stdout and stderr as lines.
run <- function(program, args) {
  out <- tempfile()
  err <- tempfile()
  on.exit(unlink(c(out, err)))
  status <- system2(program, shQuote(args), stdout = out, stderr = err)
  list(status = status, stdout = readLines(out, warn = FALSE),
       stderr = readLines(err, warn = FALSE))
}

# A fresh folder in tempdir(), removed when the calling test ends.
scratch <- function(env = parent.frame()) {
  normalizePath(withr::local_tempdir("kalvenor-", .local_envir = env))
}

demo_matrix <- function(dir, separator = ".") {
  path <- file.path(dir, "matrix.csv")
  stopifnot(run(programs()$demo, c("matrix", "--decimal-separator", separator, path))$status == 0)
  path
}

demo_binfile <- function(dir, version, name = paste0("sample_v", version, ".binx")) {
  path <- file.path(dir, name)
  stopifnot(run(programs()$demo, c("binfile", "--version", version, path))$status == 0)
  path
}

bytes <- function(path) readBin(path, "raw", file.size(path))

# The condition a call signals, or NULL.
condition_of <- function(expr) tryCatch({
  expr
  NULL
}, error = function(e) e)
