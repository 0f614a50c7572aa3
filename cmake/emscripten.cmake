# What the WebAssembly build (emcmake) needs beyond the native one.

# The core reports every failure by exception; emscripten leaves catching them out
# unless asked. WebAssembly's own exceptions, not JavaScript's: those call every
# function inside a try block through JavaScript, which costs time and turns a
# signalling NaN argument into a quiet one.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

include(${CMAKE_CURRENT_LIST_DIR}/host_headers.cmake)
kalvenor_link_host_headers(boost eigen3 fast_float fmt)
kalvenor_host_header_targets()
