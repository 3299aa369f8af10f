# The include check of the model groups (cmake/ModelGroupIncludes.cmake) on small trees
# written here: what it refuses, what it lets through, and what its message names.
#   cmake -DWORK=<empty folder> -P model_group_includes_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../ModelGroupIncludes.cmake)

set(_failures 0)
function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(SEND_ERROR "${what}:\n  got      `${actual}`\n  expected `${expected}`")
  endif()
endfunction()

# Writes a tree of `<path>=<include>` files (an include of "" writes a file with none)
# under WORK/<name> and answers its findings.
function(tree name)
  set(_dir ${WORK}/${name})
  file(REMOVE_RECURSE ${_dir})
  foreach(_spec IN LISTS ARGN)
    string(FIND "${_spec}" "=" _eq)
    string(SUBSTRING "${_spec}" 0 ${_eq} _path)
    math(EXPR _from "${_eq} + 1")
    string(SUBSTRING "${_spec}" ${_from} -1 _include)
    set(_text "// ${_path}\n#include <cstdint>\n")
    if(_include)
      string(APPEND _text "#include \"${_include}\"\n")
    endif()
    file(WRITE ${_dir}/${_path} "${_text}int x;\n")
  endforeach()
  ostrel_model_group_include_findings(${_dir} _errors)
  set(errors "${_errors}" PARENT_SCOPE)
endfunction()

# Own files, common and frame: nothing to report.
tree(clean
  "alpha/a.cpp=models/alpha/a.h" "alpha/a.h=models/common/shared.h" "alpha/b.cpp=models/frame/raw.h"
  "common/shared.h=models/frame/raw.h" "frame/raw.h=" "frame/raw_test.cpp=models/common/shared.h")
expect("a tree without crossings" "${errors}" "")

# One group reaching into another, from any kind of file and any depth of its folder:
# every file and its include line are named, and no file beside the tree (such as the list
# of allowed crossings there once was) lets one through.
tree(crossing
  "alpha/a.cpp=models/beta/b.h" "alpha/sub/c.h=models/beta/b.h" "alpha/d_test.cpp=models/beta/other.h"
  "alpha/ok.cpp=models/common/s.h" "beta/b.h=" "beta/other.h=" "common/s.h=")
file(WRITE ${WORK}/crossing/group_includes_remaining.txt "alpha models/beta/b.h listed\n")
ostrel_model_group_include_findings(${WORK}/crossing errors)
set(_why "(group alpha may not include group beta: move what both use to sdk/models/common)")
expect("crossings from a source, a nested header and a test"
  "${errors}"
  "sdk/models/alpha/a.cpp: #include \"models/beta/b.h\" ${_why};sdk/models/alpha/d_test.cpp: #include \"models/beta/other.h\" ${_why};sdk/models/alpha/sub/c.h: #include \"models/beta/b.h\" ${_why}")

# The check as the configure and the tests run it: a crossing fails with its file named,
# a clean tree passes.
foreach(_case "crossing;1;sdk/models/alpha/a.cpp: #include \"models/beta/b.h\"" "clean;0;")
  list(GET _case 0 _name)
  list(GET _case 1 _fails)
  list(GET _case 2 _named)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMODELS_DIR=${WORK}/${_name}
    -P ${CMAKE_CURRENT_LIST_DIR}/../ModelGroupIncludes.cmake
    RESULT_VARIABLE _rc ERROR_VARIABLE _message OUTPUT_QUIET)
  if(_rc EQUAL 0)
    set(_failed 0)
  else()
    set(_failed 1)
  endif()
  expect("the check on the ${_name} tree fails" "${_failed}" "${_fails}")
  if(_named)
    string(FIND "${_message}" "${_named}" _at)
    if(_at EQUAL -1)
      message(SEND_ERROR "the check on the ${_name} tree does not name `${_named}`:\n${_message}")
    endif()
  endif()
endforeach()

# Shared folders stay below the groups; the frame's library stays below common.
tree(shared_up
  "common/c.h=models/beta/b.h" "frame/f.cpp=models/common/c.h" "beta/b.h=")
expect("shared folders including upwards"
  "${errors}"
  "sdk/models/common/c.h: #include \"models/beta/b.h\" (common is shared by every group and may include only frame and common);sdk/models/frame/f.cpp: #include \"models/common/c.h\" (frame is shared by every group and may include only frame)")

# Spaces inside the directive and angle brackets are the same include.
file(REMOVE_RECURSE ${WORK}/spelling)
file(WRITE ${WORK}/spelling/alpha/a.cpp "  #  include <models/beta/b.h>\n// #include \"models/beta/c.h\" in a comment\n")
ostrel_model_group_include_findings(${WORK}/spelling errors)
expect("a spaced include in angle brackets"
  "${errors}"
  "sdk/models/alpha/a.cpp: #  include <models/beta/b.h> (group alpha may not include group beta: move what both use to sdk/models/common)")
