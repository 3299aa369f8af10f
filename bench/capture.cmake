# Stills of live capture next to memcpy and dd, and the live view's paints while
# capturing next to the camera's rate (see the file's head).
if(TARGET kx_capture_files AND TARGET kx_view)
  ostrel_add_bench(capture_bench SOURCES capture_bench.cpp LIBS kx_capture_files kx_view vgrab xlate)
  # The live row opens a simulated camera through the real camera library.
  add_dependencies(capture_bench ostrel)
  target_compile_definitions(capture_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>"
    KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
