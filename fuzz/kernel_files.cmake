# The filter sheet's kernel files; the seeds are the files of the round-trip tests.
if(TARGET kx_process)
  ostrel_add_fuzz(kernel_file_fuzz SOURCES kernel_file_fuzz.cpp LIBS kx_process kx_imaging_fixtures
    CORPUS ${PROJECT_SOURCE_DIR}/viewer/process/testdata/kernels)
endif()
