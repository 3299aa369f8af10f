# Measurement options: the measure table files.
if(TARGET kx_measure_options)
  ostrel_add_fuzz(measure_table_fuzz SOURCES measure_table_fuzz.cpp LIBS kx_measure_options
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/measure_table_fuzz)
endif()
