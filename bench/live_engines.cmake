# The live engines per frame next to the OpenCV calls each step stands on, on the same
# 1280 x 960 frames; enfuse (a process) gives the printed quality peer.
if(TARGET bench_opencv AND TARGET pixwork)
  ostrel_add_bench(live_engines_bench SOURCES live_engines_bench.cpp
    LIBS pixwork bench_opencv opencv::imgproc opencv::imgcodecs opencv::calib3d)
  # The live stitcher next to the phase correlation it stands on.
  ostrel_add_bench(live_stitch_bench SOURCES live_stitch_bench.cpp LIBS pixwork bench_opencv opencv::imgproc)
endif()
