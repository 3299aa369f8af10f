# The image view's painting next to QPainter::drawImage of the same pixels.
if(TARGET kx_view)
  ostrel_add_bench(view_paint_bench SOURCES view_paint_bench.cpp LIBS kx_view kx_imaging_fixtures vgrab)
  # The live row opens a simulated camera through the real camera library.
  add_dependencies(view_paint_bench ostrel)
  target_compile_definitions(view_paint_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>")
endif()
# The picture commands beside memcpy, OpenCV and the camera's frame rate.
if(TARGET kx_view AND TARGET bench_opencv)
  ostrel_add_bench(view_commands_bench SOURCES view_commands_bench.cpp LIBS kx_view kx_imaging_fixtures vgrab bench_opencv)
  add_dependencies(view_commands_bench ostrel)
  target_compile_definitions(view_commands_bench PRIVATE OSTREL_LIBRARY="$<TARGET_FILE:ostrel>")
endif()
