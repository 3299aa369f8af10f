# The dye list readers; the seeds are the dye files of the tests.
if(TARGET kx_composite_colour)
  ostrel_add_fuzz(dye_list_fuzz SOURCES dye_list_fuzz.cpp LIBS kx_composite_colour
    CORPUS ${PROJECT_SOURCE_DIR}/viewer/process/testdata/dyes)
endif()
