# Shared build rules. Every folder is one static library made of the .cpp files
# it holds (globbed, so adding a file needs no edit here); tests/<folder> is one
# GoogleTest executable per folder.

# Before any target, so every object and precompiled header has the same flags.
if(VELNARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Line tables are all a sanitizer's report needs; full debugging
    # information would double the objects and the time to write and link them.
    add_compile_options(-gline-tables-only)
  endif()
endif()
# lld links the test programs in a fraction of the default linker's time.
find_program(VELNARO_LLD ld.lld)
if(VELNARO_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(VELNARO_FUZZ)
  # Coverage for libFuzzer in every object, so the fuzz targets link the very
  # libraries the tests use and nothing is compiled twice.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELNARO_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Precompiled headers, one per kind of code: the standard library for the
# system's folders, that and the Qt headers for the libraries that name Qt
# among their dependencies (platform's), that and GoogleTest for the tests. Each target builds its own from the list (a few seconds), so
# no target's flags or macros have to match another's.
set(VELNARO_PCH_STD <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <map> <memory> <string> <string_view> <unordered_map> <utility> <vector>)
set(VELNARO_PCH_QT ${VELNARO_PCH_STD} <QByteArray> <QObject> <QString> <QWidget>)
set(VELNARO_PCH_TEST ${VELNARO_PCH_STD} <gtest/gtest.h> <gmock/gmock.h>)

function(velnaro_pch target)
  if(VELNARO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

function(velnaro_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Every window class has its own Create with its own arguments, hiding
    # CWnd's on purpose, as the class library's classes do.
    target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
  endif()
  if(VELNARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The program, its tests and its benchmarks make and free objects by the
# hundred thousand, load after load: in the release build they allocate with
# jemalloc (Debian's libjemalloc-dev), its blocks in large pages
# (cmake/jemalloc.h), which keeps up with blocks cut by kind of our own on a
# first run and on every run after it (bench/allocator.cpp). The checked
# build keeps the sanitizer's.
function(velnaro_allocator target)
  if(NOT VELNARO_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/jemalloc.cpp)
    target_link_libraries(${target} PRIVATE PkgConfig::JEMALLOC)
  endif()
endfunction()

# velnaro_library(<name> [DEPENDS targets...]) inside a folder's CMakeLists.txt
function(velnaro_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(target velnaro_${name})
  if(NOT srcs MATCHES "\\.cpp")
    # A folder with no code yet still stands in the dependency chain.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  if(ARG_DEPENDS MATCHES "Qt6::")
    velnaro_pch(${target} ${VELNARO_PCH_QT})
  else()
    velnaro_pch(${target} ${VELNARO_PCH_STD})
  endif()
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  velnaro_flags(${target})
endfunction()

# The tests' own code only drives the libraries, which keep their optimisation,
# sanitizers and coverage: it is compiled unoptimised and, for libFuzzer,
# uninstrumented, which takes a third of the processor time an optimised,
# instrumented test file took (its sanitizers stay, so every check still runs).
function(velnaro_test_flags target)
  target_compile_options(${target} PRIVATE -O0)
  if(VELNARO_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# velnaro_tests(<folder> [DEPENDS targets...]) inside tests/<folder>/CMakeLists.txt
function(velnaro_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(target test_${name})
  add_executable(${target} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/main.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  velnaro_pch(${target} ${VELNARO_PCH_TEST})
  velnaro_flags(${target})
  velnaro_test_flags(${target})
  velnaro_allocator(${target})
  # Listing a sanitized test program's tests takes seconds of its own on a
  # busy machine; the default of 5 s fails the whole folder there.
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "VELNARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TEST_PREFIX "${name}.")
endfunction()

# The build checks of the written rules (cmake/<name>.cmake run as a script,
# or cmake/<name>.py with Python): each runs before anything is compiled, and
# again only when a source file of the tree has changed (its stamp is newer
# than every source), so an unchanged tree costs nothing.
set(VELNARO_CHECKED_SOURCES)
foreach(folder app common core net scene html browser mail news ftp telnet platform resources tools tests bench)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(APPEND VELNARO_CHECKED_SOURCES ${folder_sources})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# velnaro_source_check(<name> <comment>) at the end of cmake/<name>.cmake or
# for cmake/<name>.py.
function(velnaro_source_check name comment)
  set(stamp ${CMAKE_BINARY_DIR}/checks/${name}.stamp)
  if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/${name}.py)
    set(script ${CMAKE_SOURCE_DIR}/cmake/${name}.py)
    set(run ${Python3_EXECUTABLE} ${script} ${CMAKE_SOURCE_DIR})
  else()
    set(script ${CMAKE_SOURCE_DIR}/cmake/${name}.cmake)
    set(run ${CMAKE_COMMAND} -DVELNARO_SOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${script})
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${run}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${VELNARO_CHECKED_SOURCES}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(velnaro_${name}_check ALL DEPENDS ${stamp})
endfunction()
