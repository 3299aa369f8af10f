# The live engines per frame next to the OpenCV calls each step stands on, on the same
# 1280 x 960 frames; enfuse (a process) gives the printed quality peer.
if(TARGET bench_opencv AND TARGET pixwork)
  ostrel_add_bench(live_engines_bench SOURCES live_engines_bench.cpp
    LIBS pixwork bench_opencv opencv::imgproc opencv::imgcodecs opencv::calib3d)
endif()
# The live stitcher next to the phase correlation it stands on, and the stitching
# window's paints next to the simulated camera's rate (a camera through the real
# camera library).
if(TARGET bench_opencv AND TARGET kx_stitch_view)
  ostrel_add_bench(live_stitch_bench SOURCES live_stitch_bench.cpp
    LIBS pixwork kx_stitch_view kx_shell_commands vgrab xlate bench_opencv opencv::imgproc)
  add_dependencies(live_stitch_bench ostrel)
  target_compile_definitions(live_stitch_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>"
    KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
