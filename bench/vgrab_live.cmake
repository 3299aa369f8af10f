# The capture engine's live road next to OpenCV's YUYV conversion and libavcodec's
# MJPEG decoding (see the file's head).
if(TARGET bench_opencv AND TARGET vgrab_frame_fixtures)
  ostrel_add_bench(vgrab_live_bench SOURCES vgrab_live_bench.cpp
    LIBS vgrab_frame_fixtures vgrab bench_opencv PkgConfig::MEDIAIO_FFMPEG)
  target_compile_definitions(vgrab_live_bench PRIVATE OSTREL_LIBRARY_FILE="$<TARGET_FILE:ostrel>")
  add_dependencies(vgrab_live_bench ostrel)
endif()
