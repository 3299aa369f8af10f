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
# under WORK/<name> and answers its findings against the remaining list `remaining`.
function(tree name remaining)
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
  file(WRITE ${_dir}/remaining.txt "# remaining\n${remaining}")
  ostrel_model_group_include_findings(${_dir} ${_dir}/remaining.txt _errors _stale)
  set(errors "${_errors}" PARENT_SCOPE)
  set(stale "${_stale}" PARENT_SCOPE)
endfunction()

# Own files, common and frame: nothing to report.
tree(clean ""
  "alpha/a.cpp=models/alpha/a.h" "alpha/a.h=models/common/shared.h" "alpha/b.cpp=models/frame/raw.h"
  "common/shared.h=models/frame/raw.h" "frame/raw.h=" "frame/raw_test.cpp=models/common/shared.h")
expect("a tree without crossings" "${errors}|${stale}" "|")

# One group reaching into another: the file and its include line are named.
tree(crossing ""
  "alpha/a.cpp=models/beta/b.h" "beta/b.h=")
expect("a crossing include"
  "${errors}"
  "sdk/models/alpha/a.cpp: #include \"models/beta/b.h\" (group alpha may not include group beta: move what both use to sdk/models/common)")

# A listed crossing passes for every file of its group, and only for that file.
tree(listed "alpha models/beta/b.h shared until it moves\n"
  "alpha/a.cpp=models/beta/b.h" "alpha/sub/c.cpp=models/beta/b.h" "alpha/d.cpp=models/beta/other.h"
  "beta/b.h=" "beta/other.h=")
expect("a listed crossing and an unlisted one beside it"
  "${errors}"
  "sdk/models/alpha/d.cpp: #include \"models/beta/other.h\" (group alpha may not include group beta: move what both use to sdk/models/common)")
expect("a used entry" "${stale}" "")

# Shared folders stay below the groups; the frame's library stays below common.
tree(shared_up ""
  "common/c.h=models/beta/b.h" "frame/f.cpp=models/common/c.h" "beta/b.h=")
expect("shared folders including upwards"
  "${errors}"
  "sdk/models/common/c.h: #include \"models/beta/b.h\" (common is shared by every group and may include only frame and common);sdk/models/frame/f.cpp: #include \"models/common/c.h\" (frame is shared by every group and may include only frame)")

# An entry nothing uses any more is reported; a malformed one is an error.
tree(stale "alpha models/beta/b.h moved since\nalpha models/beta/\n"
  "alpha/a.cpp=models/common/b.h" "common/b.h=")
expect("an entry nothing uses" "${stale}" "alpha models/beta/b.h")
expect("an entry without a reason"
  "${errors}"
  "${WORK}/stale/remaining.txt: `alpha models/beta/` is not `<group> models/<group>/<file> <reason>`")

# Spaces inside the directive and angle brackets are the same include.
file(REMOVE_RECURSE ${WORK}/spelling)
file(WRITE ${WORK}/spelling/alpha/a.cpp "  #  include <models/beta/b.h>\n// #include \"models/beta/c.h\" in a comment\n")
file(WRITE ${WORK}/spelling/remaining.txt "")
ostrel_model_group_include_findings(${WORK}/spelling ${WORK}/spelling/remaining.txt errors stale)
expect("a spaced include in angle brackets"
  "${errors}"
  "sdk/models/alpha/a.cpp: #  include <models/beta/b.h> (group alpha may not include group beta: move what both use to sdk/models/common)")
