# The live view with every overlay shown next to the same view without overlays.
if(TARGET kx_view AND TARGET kx_icam_calls)
  ostrel_add_bench(live_overlay_bench SOURCES live_overlay_bench.cpp LIBS kx_view kx_icam_calls vgrab xlate)
  # The camera is a simulated one through the real camera library.
  add_dependencies(live_overlay_bench ostrel)
  target_compile_definitions(live_overlay_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>"
    KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
