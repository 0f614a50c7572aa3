# The header-only libraries come from the build machine's /usr/include, which a
# cross compiler must not search as a whole (its C library headers are the host's).
# A folder of links to just those libraries stands in for it.
# kalvenor_link_host_headers(<library>...) sets KALVENOR_HOST_HEADERS to that folder.
set(KALVENOR_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries lie")

function(kalvenor_link_host_headers)
  set(host_headers "${CMAKE_BINARY_DIR}/host-include")
  file(MAKE_DIRECTORY "${host_headers}")
  foreach(library IN LISTS ARGN)
    if(NOT EXISTS "${KALVENOR_HOST_INCLUDE}/${library}")
      message(FATAL_ERROR "${KALVENOR_HOST_INCLUDE}/${library} is missing: run scripts/install-deps")
    endif()
    file(CREATE_LINK "${KALVENOR_HOST_INCLUDE}/${library}" "${host_headers}/${library}" SYMBOLIC)
  endforeach()
  set(KALVENOR_HOST_HEADERS "${host_headers}" PARENT_SCOPE)
endfunction()

# The targets find_package would give, made from the linked headers.
function(kalvenor_host_header_targets)
  set(KALVENOR_FAST_FLOAT_INCLUDE "${KALVENOR_HOST_HEADERS}" CACHE PATH "" FORCE)
  set(KALVENOR_FMT_INCLUDE "${KALVENOR_HOST_HEADERS}" CACHE PATH "" FORCE)
  add_library(Boost::headers INTERFACE IMPORTED GLOBAL)
  target_include_directories(Boost::headers SYSTEM INTERFACE "${KALVENOR_HOST_HEADERS}")
endfunction()
