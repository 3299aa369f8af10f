# Counting: the count result table's stored column shares and the counting presets'
# stored lists and files.
if(TARGET kx_count)
  ostrel_add_fuzz(count_column_widths_fuzz SOURCES count_column_widths_fuzz.cpp LIBS kx_count
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/count_column_widths_fuzz)
  ostrel_add_fuzz(count_preset_fuzz SOURCES count_preset_fuzz.cpp LIBS kx_count
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/count_preset_fuzz)
  ostrel_add_fuzz(manual_preset_fuzz SOURCES manual_preset_fuzz.cpp LIBS kx_count
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/manual_preset_fuzz)
endif()
