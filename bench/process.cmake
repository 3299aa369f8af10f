# The picture commands' pseudo colour next to OpenCV's grey conversion and colour map.
if(TARGET kx_process AND TARGET bench_opencv)
  ostrel_add_bench(pseudo_colour_bench SOURCES pseudo_colour_bench.cpp
    LIBS kx_process kx_imaging_fixtures bench_opencv)
endif()
