# The camera pane's lens group: the lens values of every camera kind.
if(TARGET kx_lens_values)
  ostrel_add_fuzz(lens_values_fuzz SOURCES lens_values_fuzz.cpp LIBS kx_lens_values
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lens_values_fuzz)
endif()
