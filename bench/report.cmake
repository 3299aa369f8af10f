# Reports: filling templates next to unzipping and re-zipping the filled package; page
# layouts: composing a page of pictures beside QPainter's drawing of the same pictures
# into the same cells.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
if(TARGET platform_office AND TARGET xlate AND TARGET kx_report_mosaic)
  ostrel_add_bench(report_bench SOURCES report_bench.cpp
    LIBS platform_office platform_office_testing platform_zip kx_report_mosaic kx_imaging_fixtures Qt6::Widgets xlate)
  target_compile_definitions(report_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
