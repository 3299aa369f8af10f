# The colour composite's render next to OpenCV's multiply, add and LUT on the same
# channels in the same run.
if(TARGET kx_composite_render AND TARGET bench_opencv)
  ostrel_add_bench(composite_bench SOURCES composite_bench.cpp LIBS kx_composite_render kx_imaging_fixtures bench_opencv)
endif()
