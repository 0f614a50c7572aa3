library(testthat)
library(kalvenor)

test_check("kalvenor")
