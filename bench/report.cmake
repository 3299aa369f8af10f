# Reports and page layouts: composing a page of pictures beside QPainter's drawing of
# the same pictures into the same cells.
if(TARGET kx_report_mosaic)
  ostrel_add_bench(report_bench SOURCES report_bench.cpp LIBS kx_report_mosaic kx_imaging_fixtures)
endif()
