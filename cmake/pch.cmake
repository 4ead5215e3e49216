# Precompiled headers: each heavy header is compiled once per build, not once
# per file. A file gets the headers of its own layer or below only, so a
# missing include still shows where the layers allow it (scripts/check-layers
# reads the files' own includes). Each set is built once by a holder target
# and reused by every target of that layer group; GCC uses a set only where
# the macros it was made with are defined alike, so a holder links only the
# third-party libraries every user links too (their definitions are a subset
# of each user's). -Winvalid-pch with -Werror makes a mismatch a build error.
#   -DTOLV_PCH=OFF: no precompiled headers (to see that each file includes
#   what it uses).
option(TOLV_PCH "Precompile the most included headers" ON)

function(tolv_pch_holder name header)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/holder.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
  tolv_warnings(${name})
endfunction()

# Uses the set `holder` made, where TOLV_PCH is on.
function(tolv_use_pch target holder)
  if(TOLV_PCH)
    target_precompile_headers(${target} REUSE_FROM ${holder})
  endif()
endfunction()

if(TOLV_PCH)
  # The framework and core: the standard library and the third-party headers.
  tolv_pch_holder(tolv_pch_base base.h fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json Threads::Threads)
  # common and above: also the framework's and core's most included headers.
  tolv_pch_holder(tolv_pch_module module.h fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json Threads::Threads)
  # The test programs: also GoogleTest and the tests' shared fixtures.
  tolv_pch_holder(tolv_pch_tests tests.h fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json Threads::Threads
                  GTest::gtest GTest::gmock)
endif()
