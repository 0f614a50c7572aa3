# What the WebAssembly build (emcmake) needs beyond the native one.

# The core reports every failure by exception; emscripten leaves catching them out
# unless asked. WebAssembly's own exceptions, not JavaScript's: those call every
# function inside a try block through JavaScript, which costs time and turns a
# signalling NaN argument into a quiet one.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The header-only libraries come from the build machine's /usr/include, which the
# cross compiler must not search as a whole (its C library headers are the host's).
# A folder of links to just those libraries stands in for it.
set(KALVENOR_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries lie")
set(host_headers "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_headers}")
foreach(library boost fast_float fmt)
  if(NOT EXISTS "${KALVENOR_HOST_INCLUDE}/${library}")
    message(FATAL_ERROR "${KALVENOR_HOST_INCLUDE}/${library} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK "${KALVENOR_HOST_INCLUDE}/${library}" "${host_headers}/${library}" SYMBOLIC)
endforeach()
set(KALVENOR_FAST_FLOAT_INCLUDE "${host_headers}" CACHE PATH "" FORCE)
set(KALVENOR_FMT_INCLUDE "${host_headers}" CACHE PATH "" FORCE)

add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE "${host_headers}")
