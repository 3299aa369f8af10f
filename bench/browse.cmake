# The folder browser's loader and thumbnail cache next to a plain decode-and-resize
# loop, a plain file read and OpenCV's area resize, on the same files.
if(TARGET bench_opencv AND TARGET kx_browse_list AND TARGET pixwork)
  ostrel_add_bench(browse_bench SOURCES browse_bench.cpp LIBS kx_browse_list kx_imaging_fixtures pixwork bench_opencv)
endif()
