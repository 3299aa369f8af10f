# Flags shared by every target of the project, and the helpers that add tests,
# benchmarks and fuzz targets in the same way everywhere.

# Bit-exact floating point everywhere; no host-specific code generation.
add_compile_options(-ffp-contract=off -fno-fast-math)
# clang stamps a precompiled header with its inputs' times unless told not to, which
# keeps the compiler cache from reusing anything compiled with one.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()

# The fuzz targets live in the sanitizer tree: libFuzzer's coverage goes into every
# object, and ASan and UBSan catch what it finds.
if(OSTREL_FUZZ AND NOT OSTREL_SANITIZE)
  set(OSTREL_SANITIZE "address;undefined")
endif()
if(OSTREL_SANITIZE)
  # Undefined behaviour stops the program, so a finding fails the CI run instead of
  # scrolling past in its log.
  string(REPLACE ";" "," _san "${OSTREL_SANITIZE}")
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
  # clang's UBSan also compares the C++ type of a function called through a pointer
  # with its definition's. Exported C functions are called through the caller's own
  # declarations (dlsym, as every program binding the library does), whose handle
  # types differ in C++ only; GCC has no such check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND "undefined" IN_LIST OSTREL_SANITIZE)
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
if(OSTREL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings for project targets only (called per target so that imported code is untouched).
# Every library of the project also joins the target `ostrel_libraries`, which a CI
# run builds with a second compiler for its warnings without building the tests twice.
add_custom_target(ostrel_libraries)
function(ostrel_project_warnings target)
  set_property(GLOBAL APPEND PROPERTY OSTREL_PROJECT_TARGETS ${target})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
    add_dependencies(ostrel_libraries ${target})
  endif()
endfunction()

# ASan options of tests that talk to an X server: libxkbcommon-x11 strndup()s a
# keymap name with a length past its buffer (the name is terminated inside it), which
# the strict string checks of the sanitizer build report as an overflow of the library.
# The programs these tests start have no test main to turn off the leak checker's
# guess at dynamic TLS blocks (cmake/testing/test_selection.cpp says why), so it is
# turned off here.
set(OSTREL_X11_ASAN_OPTIONS "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=0:intercept_tls_get_addr=0")

add_custom_target(threads_tests)
add_custom_target(fuzz_all)

# Test programs reuse one precompiled GoogleTest header: parsing gtest.h is about
# half the compile time of a typical test file in the sanitizer builds. The compilers
# accept a precompiled header only with the same code-generation flags, so the host
# and every test compile position-independent (the Qt-based tests must be).
function(_ostrel_test_pch_host)
  if(TARGET ostrel_test_pch)
    return()
  endif()
  add_library(ostrel_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(ostrel_test_pch PRIVATE GTest::gtest)
  target_compile_options(ostrel_test_pch PRIVATE -fPIC ${OSTREL_TEST_COMPILE_FLAGS})
  target_compile_definitions(ostrel_test_pch PRIVATE ${OSTREL_TEST_DEFINITIONS})
  # test_paths.h too: GCC uses a precompiled header only when nothing is included before
  # it, and ostrel_test_paths() force-includes that header otherwise.
  target_precompile_headers(ostrel_test_pch PRIVATE <gtest/gtest.h> ${PROJECT_SOURCE_DIR}/cmake/testing/test_paths.h)
  ostrel_project_warnings(ostrel_test_pch)
endfunction()
option(OSTREL_TEST_PCH "Share one precompiled GoogleTest header among the tests (scripts/build turns it on)" OFF)
option(OSTREL_LIB_PCH "Precompile the header a library's CMakeLists names as its most parsed one (scripts/build turns it on)" OFF)

# ostrel_test_pch_host(<host> LIBS <libs...> HEADERS <headers...>)
# A precompiled header of its own for the tests of a folder tree whose files share heavy
# headers besides GoogleTest: the tests added after `set(OSTREL_TEST_PCH_HOST <host>)`
# in that tree reuse it. The host has the tests' flags and links what they link, so that
# its macros agree with theirs.
function(ostrel_test_pch_host host)
  cmake_parse_arguments(H "" "" "LIBS;HEADERS" ${ARGN})
  if(NOT OSTREL_TEST_PCH OR NOT BUILD_TESTING)
    return()
  endif()
  add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
  target_link_libraries(${host} PRIVATE ${H_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  target_compile_options(${host} PRIVATE -fPIC ${OSTREL_TEST_COMPILE_FLAGS})
  target_compile_definitions(${host} PRIVATE ${OSTREL_TEST_DEFINITIONS})
  target_precompile_headers(${host} PRIVATE <gtest/gtest.h> ${PROJECT_SOURCE_DIR}/cmake/testing/test_paths.h ${H_HEADERS})
  ostrel_project_warnings(${host})
endfunction()
# Extra flags of the test programs' own code: the sanitizer trees compile it without
# optimisation, which halves the time of files made of many assertions.
set(OSTREL_TEST_CXX_FLAGS "" CACHE STRING "Compile options of test code (e.g. -O0)")
# The tests' own code keeps ASan and UBSan but not libFuzzer's coverage, which serves
# nothing there and was over half of what instrumenting them cost. The sanitizers stay
# because a test program links its own copies of the library's inline and template
# code first: the drivers' templated open, start and frame reads that a test
# instantiates run as the test's copy, so an uninstrumented test would run them unchecked.
# OSTREL_TEST_UNDER_ASAN tells a test's code that its program runs under ASan.
set(OSTREL_TEST_COMPILE_FLAGS ${OSTREL_TEST_CXX_FLAGS})
set(OSTREL_TEST_DEFINITIONS "")
if(OSTREL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND OSTREL_TEST_COMPILE_FLAGS -fno-sanitize=fuzzer-no-link)
endif()
if("address" IN_LIST OSTREL_SANITIZE)
  list(APPEND OSTREL_TEST_DEFINITIONS OSTREL_TEST_UNDER_ASAN=1)
endif()

# How test files become programs:
#   folder - one program per folder (and per test main): fewer links; each CTest entry
#            runs the cases of its own files (--ostrel_test_files);
#   each   - one program per ostrel_add_test;
#   threads - the tests labelled `threads` as in folder mode (programs <...>_threads_tests
#            of those tests only), every other test as in each mode: the ThreadSanitizer
#            tree builds only the `threads` tests' programs, and links one per folder
#            instead of one per test (each a static link of everything it tests).
set(OSTREL_TEST_PROGRAMS "folder" CACHE STRING "Test programs: 'folder', 'each' or 'threads'")

# Makes (once) the program <prog> with the given main and registers, after the whole
# project is configured, the check that its CTest entries own all its cases.
function(_ostrel_test_program prog main)
  if(TARGET ${prog})
    return()
  endif()
  add_executable(${prog} ${main})
  target_link_libraries(${prog} PRIVATE ostrel_test_selection)
  target_compile_options(${prog} PRIVATE ${OSTREL_TEST_COMPILE_FLAGS})
  target_compile_definitions(${prog} PRIVATE ${OSTREL_TEST_DEFINITIONS})
  ostrel_project_warnings(${prog})
  set(_manifest ${CMAKE_CURRENT_BINARY_DIR}/${prog}.entries)
  file(GENERATE OUTPUT ${_manifest}
    CONTENT "$<JOIN:$<TARGET_PROPERTY:${prog},OSTREL_TEST_ENTRIES>,\n>\n")
  # The source tree is named as CTest names it: golden scenarios register their cases
  # from the files there.
  add_custom_command(TARGET ${prog} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 OSTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            $<TARGET_FILE:${prog}> --ostrel_check_test_files=${_manifest}
    VERBATIM)
endfunction()

function(_ostrel_forward_dependencies name prog)
  get_target_property(_deps ${name} MANUALLY_ADDED_DEPENDENCIES)
  if(_deps)
    add_dependencies(${prog} ${_deps})
  endif()
endfunction()

# The settings of a test's own code (<target> compiles test files that link <libs>).
# Qt's moc for test code only where it declares a meta-object: viewer/ turns AUTOMOC on
# for every target, which gave each of some 570 test targets an autogen step and a
# compiled empty moc file, while fewer than ten test files declare one. Decided when the
# folder's CMakeLists ends, over the target's final sources and the headers beside them
# (the ones AUTOMOC itself scans); a miss shows as a link error, never as a silent gap.
function(_ostrel_test_automoc target)
  get_target_property(_on ${target} AUTOMOC)
  if(NOT _on)
    return()
  endif()
  get_target_property(_dir ${target} SOURCE_DIR)
  get_target_property(_srcs ${target} SOURCES)
  foreach(_src IN LISTS _srcs)
    if(_src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${_dir})
    get_filename_component(_where ${_abs} DIRECTORY)
    get_filename_component(_stem ${_abs} NAME_WE)
    foreach(_file ${_abs} ${_where}/${_stem}.h ${_where}/${_stem}_p.h ${_where}/${_stem}.hpp)
      if(EXISTS ${_file})
        file(STRINGS ${_file} _hits LIMIT_COUNT 1
             REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include[ \t]*[\"<][^\">]*(moc_|\\.moc)")
        if(_hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
function(_ostrel_defer_test_automoc target)
  get_target_property(_deferred ${target} OSTREL_AUTOMOC_DEFERRED)
  if(NOT _deferred)
    set_property(TARGET ${target} PROPERTY OSTREL_AUTOMOC_DEFERRED ON)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ostrel_test_automoc [[${target}]])")
  endif()
endfunction()

function(_ostrel_test_code target libs)
  target_link_libraries(${target} PUBLIC ${libs} GTest::gtest GTest::gmock Threads::Threads)
  get_target_property(_configured ${target} OSTREL_TEST_CODE)
  if(_configured)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY OSTREL_TEST_CODE ON)
  target_compile_options(${target} PRIVATE ${OSTREL_TEST_COMPILE_FLAGS})
  target_compile_definitions(${target} PRIVATE ${OSTREL_TEST_DEFINITIONS})
  # A folder's golden files, named from the top of the source tree (the tests find the
  # tree through OSTREL_SOURCE_DIR), so that the compiled test is the same in every clone.
  if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/golden)
    file(RELATIVE_PATH _golden ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/golden)
    target_compile_definitions(${target} PRIVATE OSTREL_GOLDEN_DIR="${_golden}")
  endif()
  ostrel_project_warnings(${target})
  if(OSTREL_TEST_PCH)
    target_compile_options(${target} PRIVATE -fPIC)
    if(OSTREL_TEST_PCH_HOST)
      target_precompile_headers(${target} REUSE_FROM ${OSTREL_TEST_PCH_HOST})
    else()
      _ostrel_test_pch_host()
      target_precompile_headers(${target} REUSE_FROM ostrel_test_pch)
    endif()
  endif()
endfunction()

# ostrel_add_test(<name> LABELS <labels...> SOURCES <files...> LIBS <libs...>
#                 [TIMEOUT <s>] [PROGRAM <key>])
# Registers the GoogleTest cases of SOURCES as one CTest entry <name> with the given
# labels. <name> is a target either way (an object library in folder mode), so
# target_compile_definitions() and the like apply to the test's own sources. A source
# named *test_main.cpp is the program's main (the same for every test of the program);
# PROGRAM keeps tests apart that cannot share a program (the same file built twice
# with other definitions, a test that must load the shared library as the only copy).
function(ostrel_add_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT;PROGRAM" "LABELS;SOURCES;LIBS" ${ARGN})
  set(_main ${PROJECT_SOURCE_DIR}/cmake/testing/test_main.cpp)
  set(_sources "")
  set(_files "")
  foreach(_src IN LISTS T_SOURCES)
    get_filename_component(_abs ${_src} ABSOLUTE)
    if(_abs MATCHES "test_main\\.cpp$")
      set(_main ${_abs})
    else()
      list(APPEND _sources ${_abs})
      if(_abs MATCHES "\\.(cpp|cc)$")
        file(RELATIVE_PATH _rel_file ${PROJECT_SOURCE_DIR} ${_abs})
        list(APPEND _files ${_rel_file})
      endif()
    endif()
  endforeach()

  set(_mode ${OSTREL_TEST_PROGRAMS})
  if(_mode STREQUAL "threads")
    if("threads" IN_LIST T_LABELS)
      set(_mode folder_threads)
    else()
      set(_mode each)
    endif()
  endif()
  if(_mode STREQUAL "each")
    _ostrel_test_program(${name} ${_main})
    target_sources(${name} PRIVATE ${_sources})
    set(_targets ${name})
    set(_prog ${name})
  else()
    # <folder>[_<main>][_<key>]_tests, e.g. sdk_base_usb_tests, viewer_shell_shell_tests.
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" _prog "${_rel}")
    get_filename_component(_main_name ${_main} NAME)
    if(NOT _main_name STREQUAL "test_main.cpp")
      string(REGEX REPLACE "_?test_main\\.cpp$" "" _main_key "${_main_name}")
      string(APPEND _prog "_${_main_key}")
    endif()
    if(T_PROGRAM)
      string(APPEND _prog "_${T_PROGRAM}")
    endif()
    if(_mode STREQUAL "folder_threads")
      string(APPEND _prog "_threads")
    endif()
    string(APPEND _prog "_tests")
    _ostrel_test_program(${_prog} ${_main})
    # Files with a batch of the program's unity build (OSTREL_TEST_BATCH_<path>, laid
    # out by cmake/test-batches, which says why names are renamed around an #include)
    # compile in their batch; the rest, and every file in a build without unity batches,
    # in the test's own object library. That library lists every file of the test either
    # way (a batched one as HEADER_FILE_ONLY), so settings made on the test after this
    # call (definitions, paths, libraries) reach the program. A batch compiles in the
    # library of the test that first names one of its files: cmake/test-batches puts
    # together only files compiled with the same command, so that test's settings are
    # every member's. The batch sources include their files by relative paths, so that a
    # clone in another folder compiles the same text.
    set(_batched "")
    foreach(_abs IN LISTS _sources)
      file(RELATIVE_PATH _rel_file ${PROJECT_SOURCE_DIR} ${_abs})
      if(CMAKE_UNITY_BUILD AND DEFINED OSTREL_TEST_BATCH_${_rel_file})
        list(APPEND _batched ${_abs})
      endif()
    endforeach()
    add_library(${name} OBJECT ${_sources})
    target_link_libraries(${_prog} PRIVATE ${name})
    set(_targets ${name})
    if(_batched)
      set_source_files_properties(${_batched} PROPERTIES HEADER_FILE_ONLY ON)
    endif()
    set(_batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${_prog}_batches)
    foreach(_abs IN LISTS _batched)
      file(RELATIVE_PATH _rel_file ${PROJECT_SOURCE_DIR} ${_abs})
      list(GET OSTREL_TEST_BATCH_${_rel_file} 0 _batch)
      list(GET OSTREL_TEST_BATCH_${_rel_file} 1 _place)
      get_property(_holder GLOBAL PROPERTY OSTREL_BATCH_HOLDER_${_prog}_${_batch})
      if(NOT _holder)
        set(_holder ${name})
        set_property(GLOBAL PROPERTY OSTREL_BATCH_HOLDER_${_prog}_${_batch} ${name})
        # The files follow in the order cmake/test-batches checked them in: a header
        # read first under a file's renaming, or a namespace a file opens (`testing`
        # inside a driver's namespace hides the shared one), depend on it.
        set(_batch_source ${_batch_dir}/batch_${_batch}.cpp)
        set(_content "")
        foreach(_k RANGE 15)
          string(APPEND _content "$<JOIN:$<TARGET_PROPERTY:${name},OSTREL_BATCH_LINES_${_batch}_${_k}>,\n>\n")
        endforeach()
        file(GENERATE OUTPUT ${_batch_source} CONTENT "${_content}")
        target_sources(${name} PRIVATE ${_batch_source})
        # A batch is a unity source of its own: merged with the test's other files it
        # would meet the names it renames.
        set_source_files_properties(${_batch_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
      get_filename_component(_stem ${_abs} NAME_WE)
      file(RELATIVE_PATH _include ${_batch_dir} ${_abs})
      set(_lines "")
      foreach(_n IN LISTS OSTREL_TEST_BATCH_RENAME_${_rel_file})
        list(APPEND _lines "#define ${_n} ${_n}_${_stem}")
      endforeach()
      list(APPEND _lines "#include \"${_include}\"")
      foreach(_n IN LISTS OSTREL_TEST_BATCH_RENAME_${_rel_file})
        list(APPEND _lines "#undef ${_n}")
      endforeach()
      set_property(TARGET ${_holder} PROPERTY OSTREL_BATCH_LINES_${_batch}_${_place} ${_lines})
    endforeach()
    # What the caller makes the test depend on (a library it loads at run time) must be
    # built with the program: an object library's dependencies only order its compiles,
    # which a tree building only some programs may skip.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _ostrel_forward_dependencies [[${name}]] [[${_prog}]])")
  endif()
  foreach(_target IN LISTS _targets)
    _ostrel_test_code(${_target} "${T_LIBS}")
  endforeach()
  foreach(_target IN LISTS _targets ITEMS ${_prog})
    _ostrel_defer_test_automoc(${_target})
  endforeach()
  string(REPLACE ";" "|" _entry "${name};${_files}")
  set_property(TARGET ${_prog} APPEND PROPERTY OSTREL_TEST_ENTRIES "${_entry}")

  set(_command $<TARGET_FILE:${_prog}>)
  if(NOT _prog STREQUAL name)
    string(REPLACE ";" "," _selection "${_files}")
    list(APPEND _command "--ostrel_test_files=${_selection}")
  endif()
  set_property(GLOBAL PROPERTY OSTREL_TEST_COMMAND_${name} "${_command}")
  set_property(GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${name} ${_prog})
  add_test(NAME ${name} COMMAND ${_command})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The ThreadSanitizer build compiles only what the `threads` tests need.
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threads_tests ${_prog})
  endif()
  _ostrel_test_properties(${name} "${T_LABELS}" ${T_TIMEOUT})
endfunction()

# The labels, time-out and environment of CTest entry <name>.
function(_ostrel_test_properties name labels timeout)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    ENVIRONMENT "OSTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};OSTREL_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
endfunction()

# ostrel_add_golden_scenarios(PREFIX <prefix> BINDINGS <file> LABELS <labels...> LIBS <libs...>
#                             [NAMES <scenario>=<entry>...])
# The golden-trace scenarios of this folder (golden/*.scenario, golden_scenario.h), each
# one CTest entry <prefix>_<scenario>_golden_trace_test whose cases are the scenario's
# records, run by the folder's binding table BINDINGS (golden_runner.h); NAMES gives a
# scenario's entry another name (that of the test it took the place of). The golden
# folder is named here, once for the folder. In folder mode the cases join the folder's
# test program.
function(ostrel_add_golden_scenarios)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(G "" "PREFIX;BINDINGS" "LABELS;LIBS;NAMES" ${ARGN})
  file(RELATIVE_PATH _golden ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/golden)
  file(GLOB _scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/golden/*.scenario)
  list(SORT _scenarios)
  string(REPLACE "/" "_" _prog "${_golden}")
  string(REGEX REPLACE "_golden$" "" _prog "${_prog}")
  if(OSTREL_TEST_PROGRAMS STREQUAL "folder")
    string(APPEND _prog "_tests")
  else()
    string(APPEND _prog "_golden_tests")
  endif()
  _ostrel_test_program(${_prog} ${PROJECT_SOURCE_DIR}/cmake/testing/test_main.cpp)
  set(_lib ${G_PREFIX}_golden_scenarios)
  add_library(${_lib} OBJECT ${G_BINDINGS})
  target_link_libraries(${_prog} PRIVATE ${_lib})
  _ostrel_test_code(${_lib} "${G_LIBS};ostrel_models_golden")
  target_compile_definitions(${_lib} PRIVATE OSTREL_GOLDEN_SCENARIO_DIR="${_golden}")
  foreach(_scenario IN LISTS _scenarios)
    get_filename_component(_stem ${_scenario} NAME_WE)
    file(RELATIVE_PATH _file ${PROJECT_SOURCE_DIR} ${_scenario})
    set(_name ${G_PREFIX}_${_stem}_golden_trace_test)
    foreach(_named IN LISTS G_NAMES)
      if(_named MATCHES "^${_stem}=(.+)$")
        set(_name ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set_property(TARGET ${_prog} APPEND PROPERTY OSTREL_TEST_ENTRIES "${_name}|${_file}")
    # The command, for ostrel_shard_test and ostrel_test_command, as ostrel_add_test keeps it.
    set_property(GLOBAL PROPERTY OSTREL_TEST_COMMAND_${_name} "$<TARGET_FILE:${_prog}>;--ostrel_test_files=${_file}")
    set_property(GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${_name} ${_prog})
    add_test(NAME ${_name} COMMAND $<TARGET_FILE:${_prog}> --ostrel_test_files=${_file})
    _ostrel_test_properties(${_name} "${G_LABELS}" 300)
  endforeach()
endfunction()

# ostrel_test_command(<var> <name>): the command that runs test <name>'s cases, for
# further CTest entries that run them again in another environment.
function(ostrel_test_command var name)
  get_property(_command GLOBAL PROPERTY OSTREL_TEST_COMMAND_${name})
  set(${var} "${_command}" PARENT_SCOPE)
endfunction()

# ostrel_test_program(<var> <name>): the program target that holds test <name>, for
# settings of its main (compile definitions the main reads).
function(ostrel_test_program var name)
  get_property(_prog GLOBAL PROPERTY OSTREL_TEST_PROGRAM_${name})
  set(${var} ${_prog} PARENT_SCOPE)
endfunction()

# ostrel_shard_test(<name> <count>)
# Splits a registered test into <count> CTest entries, one GoogleTest shard each, so
# that its cases spread over the cores CTest may use.
function(ostrel_shard_test name count)
  get_test_property(${name} ENVIRONMENT _env)
  get_test_property(${name} LABELS _labels)
  get_test_property(${name} TIMEOUT _timeout)
  ostrel_test_command(_command ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=0")
  math(EXPR _last "${count} - 1")
  foreach(_shard RANGE 1 ${_last})
    add_test(NAME ${name}_${_shard} COMMAND ${_command})
    set_tests_properties(${name}_${_shard} PROPERTIES LABELS "${_labels}" TIMEOUT ${_timeout}
      ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${_shard}")
  endforeach()
endfunction()

# ostrel_add_bench(<name> SOURCES <files...> LIBS <libs...>)
# Every benchmark joins the target `ostrel_benchmarks`, which CI builds in the release
# tree (the compiler the figures are for).
add_custom_target(ostrel_benchmarks)
function(ostrel_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  add_dependencies(ostrel_benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  ostrel_project_warnings(${name})
endfunction()

# ostrel_add_fuzz(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir> [CORPUS_GROUPS <prefixes...>])
# Registers a short CTest run over the seed corpus, labelled "fuzz"; with CORPUS_GROUPS,
# one run per group of the corpus's subfolders (those whose names start with the
# prefix), so that a large corpus replays on several cores.

# Targets that link the same libraries share one program: each statically linked
# sanitizer program carries its libraries whole, so a program per target filled the
# disk of a CI machine. The target's entry points are renamed and registered with the
# shared program's dispatcher (fuzz/dispatch), which picks the target by the name it is
# run under: fuzz/<name> is a link to the shared program, run as before.
function(ostrel_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;CORPUS_GROUPS" ${ARGN})
  string(MAKE_C_IDENTIFIER "fuzz_with_${F_LIBS}" _program)
  string(REPLACE "PkgConfig__" "" _program "${_program}")
  set(_entry ${name}_entry)
  add_library(${_entry} OBJECT ${F_SOURCES})
  target_compile_options(${_entry} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${_entry} PRIVATE
    LLVMFuzzerTestOneInput=ostrel_fuzz_one_${name} LLVMFuzzerInitialize=ostrel_fuzz_init_${name})
  target_link_libraries(${_entry} PRIVATE ${F_LIBS})
  ostrel_project_warnings(${_entry})
  set(_registration ${CMAKE_CURRENT_BINARY_DIR}/dispatch/${name}.cpp)
  file(CONFIGURE OUTPUT ${_registration} CONTENT [[
#include "fuzz_dispatch.h"
extern "C" int ostrel_fuzz_one_@name@(const uint8_t*, size_t);
extern "C" __attribute__((weak)) int ostrel_fuzz_init_@name@(int*, char***);
static const ostrel_fuzz::Registration kRegistration{"@name@", ostrel_fuzz_one_@name@, ostrel_fuzz_init_@name@};
]] @ONLY)
  set_source_files_properties(${_registration} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # The dispatcher is compiled once for all the shared programs.
  if(NOT TARGET ostrel_fuzz_dispatch)
    add_library(ostrel_fuzz_dispatch OBJECT ${PROJECT_SOURCE_DIR}/fuzz/dispatch/fuzz_dispatch.cpp)
    target_compile_options(ostrel_fuzz_dispatch PRIVATE -fsanitize=fuzzer)
    ostrel_project_warnings(ostrel_fuzz_dispatch)
  endif()
  if(NOT TARGET ${_program})
    add_executable(${_program} $<TARGET_OBJECTS:ostrel_fuzz_dispatch>)
    target_include_directories(${_program} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/dispatch)
    target_compile_options(${_program} PRIVATE -fsanitize=fuzzer)
    target_link_options(${_program} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${_program} PRIVATE ${F_LIBS})
    ostrel_project_warnings(${_program})
    add_dependencies(fuzz_all ${_program})
  endif()
  target_sources(${_program} PRIVATE ${_registration} $<TARGET_OBJECTS:${_entry}>)
  set(_link ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(TARGET ${_program} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${_program}> ${_link})
  # `cmake --build ... --target <name>` keeps working.
  add_custom_target(${name} DEPENDS ${_program})
  # New inputs go to a scratch folder first on the command line, so the seed corpus
  # in the source tree is never written. libFuzzer runs every seed once before it
  # explores; the exploration then takes two seconds with a fixed seed, so a run replays
  # the same inputs wherever it runs (a slower machine explores a prefix of them).
  # Longer exploration with seeds of its own is scripts/fuzz-explore's. A run whose
  # corpus holds no seed fails: it would test nothing. The scratch folder starts empty
  # at every run, so what an earlier run found is not replayed again.
  # Leaks are found by LeakSanitizer when the run ends (the report fails the test and
  # names where the memory was taken); libFuzzer's own check after each input ran the
  # input a second time and scanned the heap, which tripled the replay of the drivers'
  # seeds. scripts/fuzz-explore keeps the per-input check, which names the input.
  # The entropic schedule's bookkeeping of every feature's frequency took a third of the
  # replay; two seconds of exploration gain little from it.
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  set(_run "'${_link}' -seed=1 -max_total_time=2 -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -entropic=0")
  if(F_CORPUS_GROUPS)
    foreach(_group IN LISTS F_CORPUS_GROUPS)
      add_test(NAME ${name}_${_group} COMMAND sh -c
        "set -- '${F_CORPUS}'/${_group}* && [ -d \"$1\" ] || { echo 'no seed folder ${F_CORPUS}/${_group}*' >&2; exit 1; }; rm -rf '${_out}_${_group}' && mkdir -p '${_out}_${_group}' && exec ${_run} '${_out}_${_group}' \"$@\"")
      set_tests_properties(${name}_${_group} PROPERTIES LABELS "fuzz" TIMEOUT 300)
    endforeach()
  else()
    add_test(NAME ${name} COMMAND sh -c
      "[ -n \"$(ls -A '${F_CORPUS}' 2>/dev/null)\" ] || { echo 'no seed in ${F_CORPUS}' >&2; exit 1; }; rm -rf '${_out}' && mkdir -p '${_out}' && exec ${_run} '${_out}' '${F_CORPUS}'")
    set_tests_properties(${name} PROPERTIES LABELS "fuzz" TIMEOUT 120)
  endif()
endfunction()
