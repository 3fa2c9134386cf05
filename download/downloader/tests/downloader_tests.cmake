# The downloader's steps linked into a test on a fresh handset root: the store
# answers, the request addresses, the connect types, the binding against a
# stub download library that lacks two exports, and the event machine.
add_library(dl_stub_agent SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/stub_agent.cpp)
set_target_properties(dl_stub_agent PROPERTIES PREFIX "" SUFFIX ".dll" CXX_VISIBILITY_PRESET hidden)
target_include_directories(dl_stub_agent PRIVATE ${PROJECT_SOURCE_DIR}/download/omadl_src/include)

varn_test(downloader_core_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/downloader_core_test.cpp
  LIBS downloader_core varn_platform_internal cebase handset_testkit)
target_include_directories(downloader_core_test PRIVATE "${PROJECT_SOURCE_DIR}/platform/tests"
  "${PROJECT_SOURCE_DIR}/download/omadl_src/tests")
target_compile_definitions(downloader_core_test PRIVATE STUB_AGENT="$<TARGET_FILE:dl_stub_agent>"
  PLATFORM_FIXTURES="${PROJECT_SOURCE_DIR}/platform/tests/fixtures")
add_dependencies(downloader_core_test dl_stub_agent l000xmlscn l0000dlagt)

# The program on a handset root with the application manager, against python
# loopback servers (plain and TLS) and nginx.
find_program(DOWNLOADER_NGINX nginx PATHS /usr/sbin)
if(DOWNLOADER_NGINX AND "appmanager" IN_LIST VARN_MODULES)
  varn_test(downloader_program_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/downloader_program_test.cpp
    LIBS varn_platform_internal cebase handset_testkit handset_screen_testkit TIMEOUT 300)
  target_include_directories(downloader_program_test PRIVATE "${PROJECT_SOURCE_DIR}/download/omadl_src/tests")
  target_compile_definitions(downloader_program_test PRIVATE
    PLATFORM_FIXTURES="${PROJECT_SOURCE_DIR}/platform/tests/fixtures"
    DLUI_PICTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures"
    MAKE_CERTS="${PROJECT_SOURCE_DIR}/download/omadl_src/tests/make_certs.sh"
    NGINX="${DOWNLOADER_NGINX}"
    MO_SERVER="${CMAKE_CURRENT_SOURCE_DIR}/tests/mo_server.py")
  add_dependencies(downloader_program_test Downloader ambroker handsetctl l0000dlagt l000xmlscn)
endif()

# The store answers' readers under libFuzzer (clang), bounded and seeded.
if(VARN_FUZZ)
  set(DOWNLOADER_DL ${PROJECT_SOURCE_DIR}/download)
  varn_fuzz_target(downloader_answer_fuzz SOURCES tests/fuzz/answer_fuzz.cpp dl_store_answer.cpp dl_address.cpp
                   ${DOWNLOADER_DL}/xmlparse/xmlscn.cpp ${DOWNLOADER_DL}/trace/dl_trace.cpp
                   ${DOWNLOADER_DL}/trace/dl_trace_core.cpp LIBS Irrlicht)
  target_compile_definitions(downloader_answer_fuzz PRIVATE DL_TRACE_BUILD=1)
  target_include_directories(downloader_answer_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${DOWNLOADER_DL}/omadl_src/fuzz
                             ${DOWNLOADER_DL}/trace ${PROJECT_SOURCE_DIR}/platform/include ${DOWNLOADER_DL}/xmlparse/include
                             ${XMLSCN_IRRXML_INCLUDE})
  varn_fuzz_test(downloader_answer_fuzz COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh
                 $<TARGET_FILE:downloader_answer_fuzz> ${CMAKE_CURRENT_BINARY_DIR}/fuzz_answer)
endif()

# The port layer: version texts, install locations, installed packages and
# programs, the portal browser's hand-over, and the hooks after a descriptor
# against a download library that holds one (screens by screenshot); the
# session callbacks and the error handling against the same library.
add_library(dl_stub_descriptor SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/stub_descriptor.cpp)
set_target_properties(dl_stub_descriptor PROPERTIES PREFIX "" SUFFIX ".dll" CXX_VISIBILITY_PRESET hidden)
target_include_directories(dl_stub_descriptor PRIVATE ${PROJECT_SOURCE_DIR}/download/omadl_src
  ${PROJECT_SOURCE_DIR}/download/omadl_src/include ${PROJECT_SOURCE_DIR}/platform/include)
add_executable(dl_portal_stub ${CMAKE_CURRENT_SOURCE_DIR}/tests/portal_stub.cpp)
target_link_libraries(dl_portal_stub PRIVATE ce_entry coredll handset_internal)
set_target_properties(dl_portal_stub PROPERTIES SUFFIX ".exe" BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN/../../lib;$ORIGIN/../../../Windows")

varn_test(downloader_port_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/port_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/callbacks_test.cpp
  LIBS downloader_core varn_platform_internal cebase aygshell handset_testkit handset_screen_testkit TIMEOUT 300)
target_include_directories(downloader_port_test PRIVATE "${PROJECT_SOURCE_DIR}/platform/tests"
  "${PROJECT_SOURCE_DIR}/platform/tests/drawing" "${PROJECT_SOURCE_DIR}/download/omadl_src/tests"
  "${PROJECT_SOURCE_DIR}/download/omadl_src")
target_compile_definitions(downloader_port_test PRIVATE STUB_DESCRIPTOR="$<TARGET_FILE:dl_stub_descriptor>"
  PORTAL_STUB="$<TARGET_FILE:dl_portal_stub>" PLATFORM_FIXTURES="${PROJECT_SOURCE_DIR}/platform/tests/fixtures"
  DLUI_PICTURES="${CMAKE_CURRENT_SOURCE_DIR}/pictures")
add_dependencies(downloader_port_test dl_stub_descriptor dl_portal_stub handsetctl HOME_WM_Interface)

# The installation thread and the end after a download, against the content
# installer and a stand-in CAB installer.
if("install" IN_LIST VARN_MODULES)
  varn_test(downloader_install_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/install_test.cpp
    LIBS downloader_core varn_platform_internal cebase aygshell handset_testkit TIMEOUT 180)
  target_include_directories(downloader_install_test PRIVATE "${PROJECT_SOURCE_DIR}/platform/tests"
    "${PROJECT_SOURCE_DIR}/platform/tests/drawing")
  target_compile_definitions(downloader_install_test PRIVATE STUB_AGENT="$<TARGET_FILE:dl_stub_agent>"
    FAKE_INSTALLER="$<TARGET_FILE:placer_fake_installer>" PLATFORM_FIXTURES="${PROJECT_SOURCE_DIR}/platform/tests/fixtures")
  add_dependencies(downloader_install_test dl_stub_agent l00placer0 placer_fake_installer handsetctl)
  # A purchase end to end: program, application manager, nginx and the handset's CAB installer.
  if(DOWNLOADER_NGINX AND "appmanager" IN_LIST VARN_MODULES)
    varn_test(downloader_purchase_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/install_program_test.cpp
      LIBS varn_platform_internal cebase handset_testkit TIMEOUT 300)
    target_include_directories(downloader_purchase_test PRIVATE "${PROJECT_SOURCE_DIR}/download/omadl_src/tests")
    target_compile_definitions(downloader_purchase_test PRIVATE
      PLATFORM_FIXTURES="${PROJECT_SOURCE_DIR}/platform/tests/fixtures"
      NGINX="${DOWNLOADER_NGINX}")
    add_dependencies(downloader_purchase_test Downloader ambroker handsetctl l0000dlagt l000xmlscn l00placer0 wceload)
  endif()
endif()
