# The browser page: one self-contained kalvenor.html built from the files in web/
# and the core (the API over it, the emscripten module's JavaScript and its
# WebAssembly, kalvenor_core.wasm beside the module).
#
#   include(web/page.cmake)
#   kalvenor_add_page(
#     CORE_API    ${CMAKE_SOURCE_DIR}/web/core_api.js
#     CORE_MODULE $<TARGET_FILE_DIR:kalvenor_core_js>/kalvenor_core.js   (or a plain path)
#     DEPENDS     kalvenor_core_js                                        (targets making them)
#     [FAKE_CORE])
#
# defines the target `kalvenor_page` (in ALL) that writes ${CMAKE_BINARY_DIR}/kalvenor.html.
# FAKE_CORE builds the page over tests/web/fake_core.js when the core's files are
# missing: for working on the page alone, never for a release.
function(kalvenor_add_page)
  cmake_parse_arguments(PAGE "FAKE_CORE" "CORE_API;CORE_MODULE;OUTPUT" "DEPENDS" ${ARGN})
  if(NOT PAGE_OUTPUT)
    set(PAGE_OUTPUT ${CMAKE_BINARY_DIR}/kalvenor.html)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(web ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  # Every script of web/ goes into the page (build_page.py says in which order).
  file(GLOB scripts CONFIGURE_DEPENDS ${web}/*.js)
  set(sources ${web}/build_page.py ${web}/page.html ${web}/page.css ${scripts})
  set(fake)
  if(PAGE_FAKE_CORE)
    set(fake --fake-core ${web}/../tests/web/fake_core.js)
    list(APPEND sources ${web}/../tests/web/fake_core.js)
  else()
    # The module's WebAssembly beside it is linked with it, so it is as new.
    list(APPEND sources ${PAGE_CORE_API} ${PAGE_CORE_MODULE})
  endif()
  add_custom_command(
    OUTPUT ${PAGE_OUTPUT}
    COMMAND Python3::Interpreter ${web}/build_page.py
            --core-api ${PAGE_CORE_API} --core-module ${PAGE_CORE_MODULE} ${fake}
            --version ${PROJECT_VERSION} --out ${PAGE_OUTPUT}
    DEPENDS ${sources} ${PAGE_DEPENDS}
    COMMENT "Writing the self-contained page ${PAGE_OUTPUT}"
    VERBATIM)
  add_custom_target(kalvenor_page ALL DEPENDS ${PAGE_OUTPUT})
  set(KALVENOR_PAGE ${PAGE_OUTPUT} PARENT_SCOPE)
endfunction()
