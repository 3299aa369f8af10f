# The whole default colour frame path (bilinear demosaic, white balance and colour
# matrix active, tone curve) with 0, 1 and 3 helper threads, next to OpenCV's
# cvtColor + transform + LUT on the same frames and memcpy of the same bytes.
if(TARGET bench_opencv)
  ostrel_add_bench(frame_road_bench SOURCES frame_road_bench.cpp
    LIBS ostrel_pipeline bench_opencv)
endif()
