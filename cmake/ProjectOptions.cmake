# Flags shared by every target of the project, and the helpers that add tests,
# benchmarks and fuzz targets in the same way everywhere.

# Bit-exact floating point everywhere; no host-specific code generation.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(OSTREL_FUZZ)
  # Coverage for libFuzzer in every object, ASan and UBSan to catch what it finds;
  # undefined behaviour stops the run, so a finding fails the CI run instead of
  # scrolling past in its log.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(OSTREL_SANITIZE)
  string(REPLACE ";" "," _san "${OSTREL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
endif()

# Warnings for project targets only (called per target so that imported code is untouched).
function(ostrel_project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ASan options of tests that talk to an X server: libxkbcommon-x11 strndup()s a
# keymap name with a length past its buffer (the name is terminated inside it), which
# the strict string checks of the sanitizer build report as an overflow of the library.
set(OSTREL_X11_ASAN_OPTIONS "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0")

add_custom_target(threads_tests)
add_custom_target(fuzz_all)

# Test programs reuse one precompiled GoogleTest header: parsing gtest.h is about
# half the compile time of a typical test file in the sanitizer builds. GCC only
# accepts a precompiled header built with the same code-generation flags, so the
# host and every test compile position-independent (the Qt-based tests must be).
function(_ostrel_test_pch_host)
  if(TARGET ostrel_test_pch)
    return()
  endif()
  add_library(ostrel_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(ostrel_test_pch PRIVATE GTest::gtest)
  target_compile_options(ostrel_test_pch PRIVATE -fPIC)
  target_precompile_headers(ostrel_test_pch PRIVATE <gtest/gtest.h>)
  ostrel_project_warnings(ostrel_test_pch)
endfunction()
set(OSTREL_TEST_PCH_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT OSTREL_FUZZ)
  set(OSTREL_TEST_PCH_DEFAULT ON)
endif()
option(OSTREL_TEST_PCH "Share one precompiled GoogleTest header among the tests" ${OSTREL_TEST_PCH_DEFAULT})

# ostrel_add_test(<name> LABELS <labels...> SOURCES <files...> LIBS <libs...>)
# One GoogleTest program registered as one CTest test carrying the given labels.
function(ostrel_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  ostrel_project_warnings(${name})
  if(OSTREL_TEST_PCH)
    _ostrel_test_pch_host()
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM ostrel_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The ThreadSanitizer build compiles only what the `threads` tests need.
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threads_tests ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "OSTREL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endfunction()

# ostrel_shard_test(<name> <count>)
# Splits a registered GoogleTest program into <count> CTest entries, one GoogleTest
# shard each, so that its cases spread over the cores CTest may use.
function(ostrel_shard_test name count)
  get_test_property(${name} ENVIRONMENT _env)
  get_test_property(${name} LABELS _labels)
  get_test_property(${name} TIMEOUT _timeout)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
  math(EXPR _last "${count} - 1")
  foreach(_shard RANGE 1 ${_last})
    add_test(NAME ${name}_${_shard} COMMAND ${name})
    set_tests_properties(${name}_${_shard} PROPERTIES LABELS "${_labels}" TIMEOUT ${_timeout}
      ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${_shard}")
  endforeach()
endfunction()

# ostrel_add_bench(<name> SOURCES <files...> LIBS <libs...>)
function(ostrel_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  ostrel_project_warnings(${name})
endfunction()

# ostrel_add_fuzz(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir>)
# Registers a short CTest run over the seed corpus, labelled "fuzz".
function(ostrel_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  ostrel_project_warnings(${name})
  add_dependencies(fuzz_all ${name})
  # New inputs go to a scratch folder first on the command line, so the seed corpus
  # in the source tree is never written. The seed is fixed so a run replays the same
  # inputs wherever it runs (a slower machine runs a prefix of them); exploratory
  # fuzzing runs the target by hand with its own seed and time.
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  add_test(NAME ${name} COMMAND sh -c
    "mkdir -p '${_out}' && exec '$<TARGET_FILE:${name}>' -seed=1 -max_total_time=20 -timeout=10 -rss_limit_mb=4096 '${_out}' '${F_CORPUS}'")
  set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
endfunction()
