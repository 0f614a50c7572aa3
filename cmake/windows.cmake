# What the Windows build (cmake/mingw-w64-x86_64.cmake) needs beyond the native one.

# Programs that run on a Windows machine as they are: no compiler's DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
# Unicode forms of the Windows API, and nothing of the old headers' min and max.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
kalvenor_link_host_headers(boost eigen3 fast_float fmt CLI)
kalvenor_host_header_targets()
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${KALVENOR_HOST_HEADERS}")

# The tests run under wine: scripts/wine-run starts each with the build's own prefix.
set(KALVENOR_WINE_RUN "${PROJECT_SOURCE_DIR}/scripts/wine-run")
