# The camera pane's preset files: the camera preset file over the shared codec, the
# device preset JSON file and the region-of-interest preset blob.
if(TARGET kx_camera_preset_files)
  foreach(_target camera_preset_file_fuzz device_preset_json_fuzz roi_preset_blob_fuzz)
    ostrel_add_fuzz(${_target} SOURCES ${_target}.cpp LIBS kx_camera_preset_files
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${_target})
  endforeach()
endif()
