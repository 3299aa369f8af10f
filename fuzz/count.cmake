# Counting: the count result table's stored column shares.
if(TARGET kx_count)
  ostrel_add_fuzz(count_column_widths_fuzz SOURCES count_column_widths_fuzz.cpp LIBS kx_count
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/count_column_widths_fuzz)
endif()
