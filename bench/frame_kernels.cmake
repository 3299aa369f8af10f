# Frame kernels next to OpenCV (resize INTER_AREA, flip, rotate) and memcpy of the
# same bytes.
if(TARGET bench_opencv)
  ostrel_add_bench(frame_kernels_bench SOURCES frame_kernels_bench.cpp
    LIBS ostrel_frame_kernels bench_opencv)
endif()
