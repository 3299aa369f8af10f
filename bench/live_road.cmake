# The live road end to end: a simulated camera through the engine into a real video
# frame of an offscreen main window, beside the memcpy floor (see the file's head).
if(TARGET kx_shell AND TARGET kx_capture)
  ostrel_add_bench(live_road_bench SOURCES live_road_bench.cpp LIBS kx_shell kx_capture)
  target_compile_definitions(live_road_bench PRIVATE OSTREL_LIBRARY_FILE="$<TARGET_FILE:ostrel>")
  add_dependencies(live_road_bench ostrel)
endif()
