# Counting: the result's statistics and sort next to std::sort, its row texts next to
# std::to_chars.
if(TARGET kx_count)
  ostrel_add_bench(count_result_bench SOURCES count_result_bench.cpp LIBS kx_count)
endif()
# Manual counting: 100,000 marks of seven shapes with numbers next to QPainter::drawRects
# of the same squares, and one click's erase walk over them.
if(TARGET kx_count)
  ostrel_add_bench(manual_count_bench SOURCES manual_count_bench.cpp LIBS kx_count kx_manual_count)
  target_compile_definitions(manual_count_bench PRIVATE KX_XLATE_DIR="${PROJECT_SOURCE_DIR}/viewer/shell/data/xlate")
endif()
