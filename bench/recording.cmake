# Live recording and time-lapse saving next to dd, the ffmpeg program and the camera's
# rate (see the file's head).
if(TARGET kx_save_workers AND TARGET kx_view)
  ostrel_add_bench(recording_bench SOURCES recording_bench.cpp LIBS kx_save_workers kx_view vgrab rastio xlate)
  target_include_directories(recording_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform/vgrab)
  # The live rows open a simulated camera through the real camera library.
  add_dependencies(recording_bench ostrel)
  target_compile_definitions(recording_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>"
    KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
