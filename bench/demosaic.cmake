# Demosaic methods next to OpenCV's Bayer conversions and memcpy of the same bytes.
if(TARGET bench_opencv)
  ostrel_add_bench(demosaic_bench SOURCES demosaic_bench.cpp LIBS ostrel_demosaic bench_opencv)
endif()
