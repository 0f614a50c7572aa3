# A single-grain file that the R package Luminescence writes and reads itself: the
# records of the Luminescence's own example file, given the positions, runs, sets,
# grains and grain coordinates of the discs at positions 1 and 2 of a demo file
# (version 3, whose 272-byte headers this reads), and doses of their own.
demo_geometry <- function(path) {
  b <- readBin(path, "raw", file.size(path))
  u16 <- function(at) as.integer(b[at + 1]) + 256L * as.integer(b[at + 2])
  i16 <- function(at) {
    v <- u16(at)
    if (v >= 32768L) v - 65536L else v
  }
  rows <- list()
  at <- 0
  while (at < length(b)) {
    rows[[length(rows) + 1]] <- c(
      POSITION = as.integer(b[at + 34]), RUN = as.integer(b[at + 35]),
      SET = as.integer(b[at + 209]), GRAIN = u16(at + 210),
      XCOORD = i16(at + 23), YCOORD = i16(at + 25))
    at <- at + u16(at + 2)
  }
  as.data.frame(do.call(rbind, rows))
}

luminescence_file <- function(dir, version) {
  geometry <- demo_geometry(demo_binfile(dir, 3, "geometry.bin"))
  geometry <- geometry[geometry$POSITION %in% c(1, 2) & geometry$SET == 1, ]
  template <- suppressWarnings(Luminescence::read_BIN2R(
    system.file("extdata", "BINfile_V8.binx", package = "Luminescence"), verbose = FALSE))
  n <- nrow(geometry)
  meta <- template@METADATA[rep(2, n), ]
  meta$ID <- seq_len(n)
  fields <- c("POSITION", "RUN", "SET", "GRAIN", "XCOORD", "YCOORD")
  meta[fields] <- geometry[fields]
  meta$IRR_TIME <- seq(10, by = 0.25, length.out = n)
  rownames(meta) <- NULL
  data <- Luminescence::set_Risoe.BINfileData(
    METADATA = meta, DATA = rep(template@DATA[2], n), .RESERVED = rep(template@.RESERVED[2], n))
  path <- file.path(dir, sprintf("luminescence_v%s.bin", version))
  utils::capture.output(
    Luminescence::write_R2BIN(data, path, version = version, txtProgressBar = FALSE))
  path
}
