# The live window with calibrated rulers, the live grid and the engine's scale bar,
# text marker and watermark next to the same window without them.
if(TARGET kx_capture AND TARGET kx_icam_calls)
  ostrel_add_bench(live_rulers_bench SOURCES live_rulers_bench.cpp LIBS kx_capture kx_view kx_icam_calls vgrab xlate
    kx_measure_settings)
  add_dependencies(live_rulers_bench ostrel)
  target_compile_definitions(live_rulers_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>"
    KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
