# No model group includes another group. The driver folders of sdk/models/<group>/ may
# include their own files, sdk/models/common/ and sdk/models/frame/; common may include
# common and frame; the frame includes only itself. Shared code moves to common instead
# of being reached in the group that wrote it first. There are no exceptions: an include
# across groups fails the configure with the file and the include line.
#
#   include(cmake/ModelGroupIncludes.cmake)
#   ostrel_check_model_group_includes(<models dir>)
#
# or, as a script (the tests do so): cmake -DMODELS_DIR=<dir> -P <this file>

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Folders every group may include, and which of them each shared folder may include.
set(OSTREL_MODEL_SHARED_FOLDERS frame common)
set(OSTREL_MODEL_SHARED_INCLUDES_frame frame)
set(OSTREL_MODEL_SHARED_INCLUDES_common frame common)

# Sets <errors_var> to the refused includes ("<file>:<line>: #include ... (why)").
function(ostrel_model_group_include_findings models_dir errors_var)
  set(_errors "")
  file(GLOB_RECURSE _files RELATIVE "${models_dir}"
    "${models_dir}/*.h" "${models_dir}/*.hpp" "${models_dir}/*.cpp" "${models_dir}/*.cc" "${models_dir}/*.inc")
  list(SORT _files)
  foreach(_file IN LISTS _files)
    if(NOT _file MATCHES "^([^/]+)/")
      continue()
    endif()
    set(_group "${CMAKE_MATCH_1}")
    # Only the lines naming another folder of sdk/models are read back.
    file(STRINGS "${models_dir}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]models/")
    foreach(_line IN LISTS _lines)
      if(NOT _line MATCHES "[<\"]models/([^/\">]+)/[^\">]+[\">]")
        continue()
      endif()
      set(_to "${CMAKE_MATCH_1}")
      if(_to STREQUAL _group)
        continue()
      endif()
      if(_group IN_LIST OSTREL_MODEL_SHARED_FOLDERS)
        set(_may ${OSTREL_MODEL_SHARED_INCLUDES_${_group}})
        # The frame's tests link the drivers: they may read common as a group does.
        if(_file MATCHES "_test(_support)?\\.(h|cpp)$")
          list(APPEND _may common)
        endif()
        if(_to IN_LIST _may)
          continue()
        endif()
        list(JOIN _may " and " _shown_may)
        set(_why "${_group} is shared by every group and may include only ${_shown_may}")
      elseif(_to IN_LIST OSTREL_MODEL_SHARED_FOLDERS)
        continue()
      else()
        set(_why "group ${_group} may not include group ${_to}: move what both use to sdk/models/common")
      endif()
      string(STRIP "${_line}" _shown)
      list(APPEND _errors "sdk/models/${_file}: ${_shown} (${_why})")
    endforeach()
  endforeach()
  set(${errors_var} "${_errors}" PARENT_SCOPE)
endfunction()

function(ostrel_check_model_group_includes models_dir)
  ostrel_model_group_include_findings("${models_dir}" _errors)
  if(_errors)
    list(LENGTH _errors _count)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "${_count} include(s) across model groups:\n  ${_text}\n"
      "Groups under sdk/models include only their own files, sdk/models/common and sdk/models/frame: "
      "move what two groups share to sdk/models/common.")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED MODELS_DIR)
  ostrel_check_model_group_includes("${MODELS_DIR}")
endif()
