# The analysis views, each figure next to its peer in the same run on the same data:
# the profile graph's splitting and statistics next to OpenCV's meanStdDev on the same
# channels; the histogram pane's control painting three 65,536-bin curves next to
# QPainter::drawPolyline of the same points; the 3D surface's lit mesh next to a loop
# that only reads every vertex.
if(TARGET kx_process AND TARGET bench_opencv)
  ostrel_add_bench(analysis_views_bench
    SOURCES analysis_views_bench.cpp analysis_views_graph_bench.cpp analysis_views_histogram_bench.cpp
            analysis_views_surface_bench.cpp
    LIBS kx_process kx_imaging bench_opencv)
  target_compile_definitions(analysis_views_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
