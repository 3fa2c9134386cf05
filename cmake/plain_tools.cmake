# Tools of the tests, built without sanitizers in a sanitizer tree.
#
# handsetctl runs thousands of times in a run of the suite, each time for a moment: as a sanitized program, loading
# the sanitized handset libraries cost it some 120,000 relocations and 1,800 page faults a start, many times the
# work of its command. The programs a test runs on the handset stay sanitized; handsetctl, a tool that reads and
# sets a root's state for the tests, links plain copies of the handset libraries instead. A plain copy is made of
# every library of a handset folder (hs_library asks for them), built only when a plain tool links it, into
# bin/plain, under the library's own file name.
set(VARN_PLAIN_DIR "${CMAKE_BINARY_DIR}/bin/plain")

# The name a plain tool or copy links in place of ITEM: the copy of a library the tree builds, else ITEM itself.
function(_varn_plain_item item out)
  set(r "${item}")
  if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
    _varn_plain_item("${CMAKE_MATCH_1}" inner)
    set(r "$<LINK_ONLY:${inner}>")
  elseif(TARGET "${item}")
    get_target_property(imported "${item}" IMPORTED)
    get_target_property(type "${item}" TYPE)
    if(NOT imported AND type MATCHES "^(SHARED|STATIC)_LIBRARY$")
      set(r "${item}_plain")
    endif()
  endif()
  set(${out} "${r}" PARENT_SCOPE)
endfunction()

# Sets PROPERTY of target TO from the value FROM has, without the sanitizers' flags and the sanitizer run-time's
# helpers (varn_bss_huge_pages), each library it names replaced by its plain copy.
function(_varn_plain_property from to property)
  get_target_property(items ${from} ${property})
  set(kept "")
  if(items)
    foreach(i IN LISTS items)
      if(i MATCHES "^-f(no-)?sanitize" OR i MATCHES "varn_bss_huge_pages")
        continue()
      endif()
      _varn_plain_item("${i}" m)
      list(APPEND kept "${m}")
    endforeach()
  endif()
  set_property(TARGET ${to} PROPERTY ${property} "${kept}")
endfunction()

function(_varn_plain_copy t)
  get_target_property(type ${t} TYPE)
  get_target_property(sources ${t} SOURCES)
  string(REPLACE "_LIBRARY" "" kind "${type}")
  add_library(${t}_plain ${kind} EXCLUDE_FROM_ALL ${sources})
  foreach(p INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_FEATURES INTERFACE_INCLUDE_DIRECTORIES
            INTERFACE_SYSTEM_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS PREFIX SUFFIX
            C_VISIBILITY_PRESET CXX_VISIBILITY_PRESET)
    get_property(given TARGET ${t} PROPERTY ${p} SET)
    if(given)
      get_target_property(v ${t} ${p})
      set_property(TARGET ${t}_plain PROPERTY ${p} "${v}")
    endif()
  endforeach()
  foreach(p COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    _varn_plain_property(${t} ${t}_plain ${p})
  endforeach()
  if(type STREQUAL "SHARED_LIBRARY")
    # Under the library's own file name, which the programs that link it record.
    get_target_property(name ${t} OUTPUT_NAME)
    if(NOT name)
      set(name ${t})
    endif()
    set_target_properties(${t}_plain PROPERTIES OUTPUT_NAME "${name}" LIBRARY_OUTPUT_DIRECTORY "${VARN_PLAIN_DIR}"
                          BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()

# Plain copies of the current folder's libraries, made when the folder has been read (so every source and library
# added to them is there). Does nothing outside a sanitizer tree.
function(_varn_plain_copies)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(SHARED|STATIC)_LIBRARY$" AND NOT t MATCHES "_plain$")
      _varn_plain_copy(${t})
    endif()
  endforeach()
endfunction()

function(varn_plain_copies_at_end)
  if(NOT VARN_SANITIZE)
    return()
  endif()
  get_property(asked DIRECTORY PROPERTY VARN_PLAIN_COPIES)
  if(NOT asked)
    set_property(DIRECTORY PROPERTY VARN_PLAIN_COPIES ON)
    cmake_language(DEFER CALL _varn_plain_copies)
  endif()
endfunction()

# varn_plain_tool(TARGET): TARGET, a program or module that the tests use as a tool, built without sanitizers and
# linked against plain copies of the tree's libraries. Call it after the target's libraries are set.
function(varn_plain_tool t)
  if(NOT VARN_SANITIZE)
    return()
  endif()
  foreach(p COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES)
    _varn_plain_property(${t} ${t} ${p})
  endforeach()
endfunction()
