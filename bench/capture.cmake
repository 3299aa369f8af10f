# Stills of live capture next to memcpy and dd (see the file's head).
if(TARGET kx_capture_files)
  ostrel_add_bench(capture_bench SOURCES capture_bench.cpp LIBS kx_capture_files)
endif()
