# Measurement settings: the units file, the preset and nosepiece files, the stored
# column layout of the measurement list.
if(TARGET kx_measure_settings)
  foreach(_target units_file_fuzz measure_preset_fuzz measure_list_layout_fuzz)
    ostrel_add_fuzz(${_target} SOURCES ${_target}.cpp LIBS kx_measure_settings
      CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${_target})
  endforeach()
endif()
