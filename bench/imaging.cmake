# The Dib toolkit's pixel kernels next to OpenCV on the same pictures.
if(TARGET bench_opencv AND TARGET kx_imaging)
  ostrel_add_bench(dib_kernels_bench SOURCES dib_kernels_bench.cpp
    LIBS kx_imaging kx_imaging_fixtures bench_opencv)
endif()
