# The program Downloader, installed where the store client and the upgrader
# start it: VARN/app/l0000zeldl/l0000zeldl.exe. It loads the download and XML
# libraries by name and never links them. Its steps are one static library,
# linked into the program and into the tests.
add_library(downloader_core STATIC dl_main.cpp dl_process.cpp dl_store_answer.cpp dl_endpoint.cpp dl_address.cpp
  dl_port.cpp dl_port_stages.cpp dl_callbacks.cpp dl_errors.cpp dl_sms.cpp dl_storage.cpp dl_installed.cpp)
# The installation thread and the end after a download; the content installer is loaded by name.
target_sources(downloader_core PRIVATE dl_install.cpp dl_find_process.cpp)
target_link_libraries(downloader_core PRIVATE devices)
target_include_directories(downloader_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/download/omadl_src/include ${PROJECT_SOURCE_DIR}/download/xmlparse/include)
# The media object's record as the library lays it out (the downloader reads it, never links the library).
target_include_directories(downloader_core PRIVATE ${PROJECT_SOURCE_DIR}/download/omadl_src)

target_link_libraries(downloader_core PUBLIC dl_common dlui libVARN coredll)

add_executable(Downloader downloader_main.cpp)
target_link_libraries(Downloader PRIVATE downloader_core widgethost_startup ce_entry)
set_target_properties(Downloader PROPERTIES
  SUFFIX ".exe" OUTPUT_NAME "l0000zeldl"
  RUNTIME_OUTPUT_DIRECTORY "${VARN_HOME_DIR}/app/l0000zeldl"
  BUILD_WITH_INSTALL_RPATH ON
  INSTALL_RPATH "$ORIGIN/../../lib;$ORIGIN/../../../Windows")
add_dependencies(Downloader l0000dlagt l000xmlscn)
# The package key the handset's installer keeps for the downloader, where the
# store client looks for it: HKLM "Software\Apps\Morvane ZELDownloader",
# "InstallDir", the folder of the program.
file(WRITE "${VARN_WINDOWS_DIR}/AppMgr/Morvane ZELDownloader.reg"
  "HKLM\\Software\\Apps\\Morvane ZELDownloader\tInstallDir\tsz\t\\VARN\\app\\l0000zeldl\n")

if(VARN_BUILD_TESTS)
  include(tests/downloader_tests.cmake)
endif()
