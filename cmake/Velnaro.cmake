# Shared build rules. Every folder is one static library made of the .cpp files
# it holds (globbed, so adding a file needs no edit here); tests/<folder> is one
# GoogleTest executable per folder.

set(VELNARO_PCH ${CMAKE_SOURCE_DIR}/cmake/pch.h)

# Before any target, so the precompiled header is built with the same flags.
if(VELNARO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One precompiled header built once and reused by every target.
add_library(velnaro_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(velnaro_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(velnaro_pch PRIVATE ${VELNARO_PCH})

function(velnaro_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Winvalid-pch)
  if(VELNARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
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
  target_precompile_headers(${target} REUSE_FROM velnaro_pch)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  velnaro_flags(${target})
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
  target_precompile_headers(${target} REUSE_FROM velnaro_pch)
  velnaro_flags(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VELNARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TEST_PREFIX "${name}.")
endfunction()

velnaro_flags(velnaro_pch)
