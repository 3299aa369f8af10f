# Sharpening next to OpenCV's Gaussian blur + weighted add, and the vector pixel
# routines' forms next to memcpy of the same bytes.
if(TARGET bench_opencv)
  ostrel_add_bench(pixel_routines_bench SOURCES pixel_routines_bench.cpp
    LIBS ostrel_pixel_routines bench_opencv)
endif()
