# Test folders and files without absolute paths in the compile command.
#
# ccache rewrites absolute paths in path arguments, not inside -D values: a test
# compiled with -DDIR="/home/me/tree/..." differs in every clone, and a clone elsewhere
# (CI's) compiles it again. ostrel_test_paths() instead defines each macro as a call of
# cmake/testing/test_paths.h, which adds the tree's top at run time; the one unit that
# knows the top is the library ostrel_test_paths.
#
# ostrel_test_paths(<target>
#                   [SOURCE <macro> <path>]...       a path in the source tree
#                   [BUILD <macro> <path>]...        a path in the build tree
#                   [TARGET_FILE <macro> <target>]...)  a target's file (in the build tree)
# <path> is from the tree's top, or absolute under it. The macros are const char*
# expressions, not string literals: build longer paths at run time. With BUILD_TESTING
# off, a test target (which ostrel_add_test did not make) is skipped, and a fixture
# library the benchmarks build gets the absolute paths as before (there is no
# ostrel_test_paths library then).

set(OSTREL_TEST_PATHS_HEADER ${CMAKE_CURRENT_LIST_DIR}/testing/test_paths.h)
set(OSTREL_TEST_PATHS_SOURCE_TOP ${PROJECT_SOURCE_DIR})
set(OSTREL_TEST_PATHS_BUILD_TOP ${PROJECT_BINARY_DIR})

# <path> as seen from <top> (in <out>) and as an absolute path (in <out>_ABSOLUTE); an
# absolute path must lie under <top>.
function(_ostrel_test_path_from_top out top path)
  if(IS_ABSOLUTE "${path}")
    file(RELATIVE_PATH _rel "${top}" "${path}")
    if(_rel MATCHES "^\\.\\./" OR _rel STREQUAL "..")
      message(FATAL_ERROR "ostrel_test_paths: ${path} is not under ${top}")
    endif()
  else()
    set(_rel "${path}")
  endif()
  set(_abs "${top}")
  if(NOT _rel STREQUAL "" AND NOT _rel STREQUAL ".")
    string(APPEND _abs "/${_rel}")
  endif()
  set(${out} "${_rel}" PARENT_SCOPE)
  set(${out}_ABSOLUTE "${_abs}" PARENT_SCOPE)
endfunction()

function(ostrel_test_paths target)
  if(NOT BUILD_TESTING AND NOT TARGET ${target})
    return()
  endif()
  set(_args ${ARGN})
  list(LENGTH _args _count)
  math(EXPR _rest "${_count} % 3")
  if(_count EQUAL 0 OR NOT _rest EQUAL 0)
    message(FATAL_ERROR "ostrel_test_paths(${target}): expected triples <SOURCE|BUILD|TARGET_FILE> <macro> <value>")
  endif()
  set(_definitions "")
  set(_absolute "")
  while(_args)
    list(POP_FRONT _args _kind _macro _value)
    if(_kind STREQUAL "SOURCE")
      _ostrel_test_path_from_top(_rel "${OSTREL_TEST_PATHS_SOURCE_TOP}" "${_value}")
      list(APPEND _definitions "${_macro}=ostrel_test::SourcePath(\"${_rel}\")")
      list(APPEND _absolute "${_macro}=\"${_rel_ABSOLUTE}\"")
    elseif(_kind STREQUAL "BUILD")
      _ostrel_test_path_from_top(_rel "${OSTREL_TEST_PATHS_BUILD_TOP}" "${_value}")
      list(APPEND _definitions "${_macro}=ostrel_test::BuildPath(\"${_rel}\")")
      list(APPEND _absolute "${_macro}=\"${_rel_ABSOLUTE}\"")
    elseif(_kind STREQUAL "TARGET_FILE")
      list(APPEND _definitions
        "${_macro}=ostrel_test::BuildPath(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${_value}>,${OSTREL_TEST_PATHS_BUILD_TOP}>\")")
      list(APPEND _absolute "${_macro}=\"$<TARGET_FILE:${_value}>\"")
    else()
      message(FATAL_ERROR "ostrel_test_paths(${target}): '${_kind}' is not SOURCE, BUILD or TARGET_FILE")
    endif()
  endwhile()
  if(NOT TARGET ostrel_test_paths)
    target_compile_definitions(${target} PRIVATE ${_absolute})
    return()
  endif()
  target_compile_definitions(${target} PRIVATE ${_definitions})

  # Linked through the properties rather than target_link_libraries(), which would
  # clash with a target's plain (keyword-less) calls. Static and object libraries
  # pass the library on to what links them, as a PRIVATE dependency would.
  get_property(_linked GLOBAL PROPERTY _OSTREL_TEST_PATHS_TARGETS)
  if(NOT target IN_LIST _linked)
    set_property(GLOBAL APPEND PROPERTY _OSTREL_TEST_PATHS_TARGETS ${target})
    set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES ostrel_test_paths)
    get_target_property(_type ${target} TYPE)
    if(_type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
      set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_LIBRARIES "$<LINK_ONLY:ostrel_test_paths>")
    endif()
  endif()
endfunction()

# Once the whole project is configured (precompiled headers are assigned at the end of
# the top-level CMakeLists.txt), each target gets test_paths.h force-included unless
# its precompiled header already holds it. GCC uses a precompiled header only if
# nothing was included before it, and CMake puts a target's own options first: a
# forced include would turn the header off there.
function(_ostrel_test_paths_finish)
  get_property(_targets GLOBAL PROPERTY _OSTREL_TEST_PATHS_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_host ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    set(_in_pch FALSE)
    if(_host)
      get_target_property(_headers ${_host} PRECOMPILE_HEADERS)
      if(_headers MATCHES "testing/test_paths\\.h")
        set(_in_pch TRUE)
      endif()
    endif()
    if(NOT _in_pch)
      target_compile_options(${_target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${OSTREL_TEST_PATHS_HEADER}>")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _ostrel_test_paths_finish)
