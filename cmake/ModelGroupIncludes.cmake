# No model group includes another group. The driver folders of sdk/models/<group>/ may
# include their own files, sdk/models/common/ and sdk/models/frame/; common may include
# common and frame; the frame includes only itself. Shared code moves to common instead
# of being reached in the group that wrote it first.
#
# The includes that still cross groups are listed in sdk/models/group_includes_remaining.txt,
# one a line: `<group> <included file> <why it is still there>`, e.g.
#   uncooled_b models/cooled_a/cooled_factory.h factories are bound per group next
# which lets every file of <group> include that one file. An include across groups that the
# list does not name fails the configure with the file and the include line; an entry that no
# file needs any more is reported, so that the list only shrinks.
#
#   include(cmake/ModelGroupIncludes.cmake)
#   ostrel_check_model_group_includes(<models dir> <remaining list>)
#
# or, as a script (the test does so): cmake -DMODELS_DIR=<dir> -DREMAINING=<file> -P <this file>

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# Folders every group may include, and which of them each shared folder may include.
set(OSTREL_MODEL_SHARED_FOLDERS frame common)
set(OSTREL_MODEL_SHARED_INCLUDES_frame frame)
set(OSTREL_MODEL_SHARED_INCLUDES_common frame common)

# Sets <errors_var> to the refused includes ("<file>:<line>: #include ... (why)") and
# <stale_var> to the entries of <remaining> that no include uses.
function(ostrel_model_group_include_findings models_dir remaining errors_var stale_var)
  set(_allowed "")
  set(_bad_entries "")
  if(EXISTS "${remaining}")
    file(STRINGS "${remaining}" _entries REGEX "^[^#]")
    foreach(_entry IN LISTS _entries)
      if(_entry MATCHES "^([a-z0-9_]+)[ \t]+(models/[a-z0-9_]+/[^ \t]+)[ \t]+[^ \t]")
        list(APPEND _allowed "${CMAKE_MATCH_1}>${CMAKE_MATCH_2}")
      elseif(NOT _entry MATCHES "^[ \t]*$")
        list(APPEND _bad_entries "${remaining}: `${_entry}` is not `<group> models/<group>/<file> <reason>`")
      endif()
    endforeach()
  endif()
  set(_used "")
  set(_errors ${_bad_entries})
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
      if(NOT _line MATCHES "[<\"](models/([^/\">]+)/[^\">]+)[\">]")
        continue()
      endif()
      set(_target "${CMAKE_MATCH_1}")
      set(_to "${CMAKE_MATCH_2}")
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
      if("${_group}>${_target}" IN_LIST _allowed)
        list(APPEND _used "${_group}>${_target}")
        continue()
      endif()
      string(STRIP "${_line}" _shown)
      list(APPEND _errors "sdk/models/${_file}: ${_shown} (${_why})")
    endforeach()
  endforeach()
  set(_stale "")
  foreach(_entry IN LISTS _allowed)
    if(NOT _entry IN_LIST _used)
      string(REPLACE ">" " " _shown "${_entry}")
      list(APPEND _stale "${_shown}")
    endif()
  endforeach()
  set(${errors_var} "${_errors}" PARENT_SCOPE)
  set(${stale_var} "${_stale}" PARENT_SCOPE)
endfunction()

function(ostrel_check_model_group_includes models_dir remaining)
  ostrel_model_group_include_findings("${models_dir}" "${remaining}" _errors _stale)
  if(_stale)
    list(JOIN _stale "\n  " _text)
    message(WARNING "No file includes these any more; remove them from ${remaining}:\n  ${_text}")
  endif()
  if(_errors)
    list(LENGTH _errors _count)
    list(JOIN _errors "\n  " _text)
    message(FATAL_ERROR "${_count} include(s) across model groups:\n  ${_text}\n"
      "Groups under sdk/models include only their own files, sdk/models/common and sdk/models/frame "
      "(the includes still allowed are listed in ${remaining}).")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED MODELS_DIR)
  ostrel_check_model_group_includes("${MODELS_DIR}" "${REMAINING}")
endif()
