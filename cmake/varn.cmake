# Helpers that put every deliverable at its handset path inside the installation
# image, so programs find, load and start each other as on the handset.
#
# The image is the handset's file system as the installer leaves it:
#   VARN/app/<id>/<id>.exe          applications
#   VARN/system/<name>/<name>.exe   system programs (the application manager)
#   VARN/lib/<name>.dll             shared libraries
#   Windows/<name>.dll              the handset's own libraries
# A handset root gets its own copy of the image (handsetctl create).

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

# A GoogleTest executable registered with CTest; each test runs in its own process.
function(varn_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
