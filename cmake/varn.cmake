# Helpers that put every deliverable at its handset path inside the installation
# image, so programs find, load and start each other as on the handset.
#
# The image is the handset's file system as the installer leaves it:
#   VARN/app/<id>/<id>.exe          applications
#   VARN/system/<name>/<name>.exe   system programs (the application manager)
#   VARN/lib/<name>.dll             shared libraries
#   Windows/<name>.dll              the handset's own libraries
# A handset root gets the image (handsetctl create): links to its programs and libraries, copies of the rest.

set(VARN_IMAGE_DIR "${CMAKE_BINARY_DIR}/image" CACHE PATH "Installation image of the handset")
set(VARN_HOME_DIR "${VARN_IMAGE_DIR}/VARN")
set(VARN_LIB_DIR "${VARN_HOME_DIR}/lib")
set(VARN_WINDOWS_DIR "${VARN_IMAGE_DIR}/Windows")
file(MAKE_DIRECTORY "${VARN_LIB_DIR}" "${VARN_WINDOWS_DIR}")

# A deliverable shared library, installed as VARN/lib/<name>.dll.
function(varn_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME "${name}"
    LIBRARY_OUTPUT_DIRECTORY "${VARN_LIB_DIR}"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN;$ORIGIN/../../Windows")
endfunction()

# A program installed as VARN/<area>/<name>/<name>.exe (area: app or system).
function(varn_program name area)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES
    SUFFIX ".exe" OUTPUT_NAME "${name}"
    RUNTIME_OUTPUT_DIRECTORY "${VARN_HOME_DIR}/${area}/${name}"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/../../lib;$ORIGIN/../../../Windows")
endfunction()

# The test framework's header, precompiled once for every test program: parsing it was most of each test file's
# compile.
if(VARN_BUILD_TESTS)
  file(WRITE ${CMAKE_BINARY_DIR}/varn_test_pch.cpp "int main() { return 0; }\n")
  add_executable(varn_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/varn_test_pch.cpp)
  target_link_libraries(varn_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(varn_test_pch PRIVATE <gtest/gtest.h> <string> <vector> <functional>)
endif()

# Debian's interpreter, by its path: tests start it often, and a python3 found on the PATH may be a shim that
# costs several shell processes a start.
find_program(VARN_PYTHON NAMES python3 HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT VARN_PYTHON)
  find_program(VARN_PYTHON NAMES python3 REQUIRED)
endif()

# A GoogleTest executable registered with CTest; each test runs in its own process. SERIAL runs its tests alone,
# for a test whose gestures are timed by the toolkit as a person's would be (a drag that must not turn into a
# fling), which a machine busy with other tests cannot pace.
function(varn_test name)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_precompile_headers(${name} REUSE_FROM varn_test_pch)
  target_compile_definitions(${name} PRIVATE VARN_PYTHON="${VARN_PYTHON}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(serial "")
  if(T_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT} ${serial})
endfunction()

# Fuzz targets. libFuzzer comes with clang, so they exist in a sanitizer tree that clang builds (`make test`,
# `make fuzz`); each is built once with the rest of the tree, never by a test. A fuzz target compiles its own
# sources with the fuzzer's coverage at -O1; the tree's sanitizers come with the tree's flags.
set(VARN_FUZZ OFF)
if(VARN_SANITIZE AND VARN_BUILD_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VARN_FUZZ ON)
endif()

# varn_fuzz_target(NAME SOURCES ... [LIBS ...]): a libFuzzer program.
function(varn_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -O1 -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(F_LIBS)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
  endif()
endfunction()

# varn_fuzz_coverage(TARGET ...): libraries a fuzz target links whose code the fuzzer should see; they carry
# its coverage counters (which cost the other tests a little).
function(varn_fuzz_coverage)
  foreach(t ${ARGN})
    target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
endfunction()

# varn_fuzz_test(NAME COMMAND ...): a CTest run of a fuzz target, labelled "fuzz". The command (a script that
# lays out the seeds and then runs the target with a fixed seed) fuzzes for VARN_FUZZ_SECONDS seconds from the
# environment, 10 by default; `make fuzz` sets it longer. Any finding fails the test and stays in the script's
# findings folder.
function(varn_fuzz_test name)
  cmake_parse_arguments(F "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${F_COMMAND})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()

# varn_sources_of(VAR TARGET): the target's own source files with absolute paths, for a fuzz target that
# compiles them again with the fuzzer's coverage.
function(varn_sources_of var target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(out "")
  foreach(s ${srcs})
    if(s MATCHES "\\.(c|cc|cpp)$")
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${dir}/${s}")
      endif()
      list(APPEND out "${s}")
    endif()
  endforeach()
  set(${var} ${out} PARENT_SCOPE)
endfunction()
