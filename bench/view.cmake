# The image view's painting next to QPainter::drawImage of the same pixels.
if(TARGET kx_view)
  ostrel_add_bench(view_paint_bench SOURCES view_paint_bench.cpp LIBS kx_view kx_imaging_fixtures)
endif()
