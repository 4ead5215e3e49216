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
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN} Threads::Threads)
  endif()
endfunction()

# One test program per tests/<area> folder; every TEST is a ctest entry.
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
  # A test runs in seconds; the first of the day waits for the demo databases
  # to be made, which takes minutes on two busy processors.
  set(properties TIMEOUT 600)
  if(TOLV_TEST_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${TOLV_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
endfunction()
