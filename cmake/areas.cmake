# Only the files that name TOLV_SOURCE_DIR get it, so every other object is the
# same whatever folder the checkout lies in.
function(tolv_source_dir_where_used)
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} hits REGEX "TOLV_SOURCE_DIR" LIMIT_COUNT 1)
    if(hits)
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS TOLV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
  endforeach()
endfunction()

# Every folder of the tree is one static library made of the .cpp files it holds,
# so adding a file needs no build edit. An empty folder yields an interface
# library that only passes its dependencies on.
function(tolv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers -Wno-restrict)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports memcpy bounds inside std::string's own copies that
    # cannot happen (in a `std::string(a) + "..." + b`, an assignment of a
    # literal), and which files it reports them in shifts with what the
    # precompiled headers hold. The sanitized tests check real bounds.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  if(TOLV_SANITIZE)
    # The sanitizers' instrumentation makes GCC 12 see uninitialised reads
    # inside libstdc++ and Boost that are not there.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

function(tolv_area name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(sources)
    tolv_source_dir_where_used(${sources})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN} Threads::Threads)
    tolv_warnings(${name})
    # The framework and core may include no header of the layers above them.
    if(dir MATCHES "^framework/" OR dir STREQUAL "core")
      tolv_use_pch(${name} tolv_pch_base)
    else()
      tolv_use_pch(${name} tolv_pch_module)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN} Threads::Threads)
  endif()
endfunction()

# One test program per tests/<area> folder; every TEST is a ctest entry. Its
# files are compiled in batches of up to TOLV_UNITY_BATCH (one file that
# includes the others): what they share, the templates of the HTTP client and
# of GoogleTest above all, is then compiled and optimised once per batch, not
# once per file. A file defining TOLV_SOURCE_DIR is compiled alone.
#   -DTOLV_UNITY_BATCH=0: each file alone (a rebuild after editing one test
#   then compiles only that file).
set(TOLV_UNITY_BATCH 8 CACHE STRING "Test files compiled together (0: each alone)")
function(tolv_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  # A main.cpp is a helper program the folder's own CMakeLists.txt builds.
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  tolv_source_dir_where_used(${sources})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} tolv_testing GTest::gtest GTest::gtest_main GTest::gmock)
  tolv_warnings(${name})
  tolv_use_pch(${name} tolv_pch_tests)
  if(TOLV_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TOLV_UNITY_BATCH})
    # A fixture in an unnamed namespace is right in its own file; in a batch
    # that file is an included one, where GCC would warn of it.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # A test runs in seconds; the first of the day waits for the demo databases
  # to be made, which takes minutes on two busy processors.
  set(properties TIMEOUT 600)
  if(TOLV_TEST_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${TOLV_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
