# Counting: the result's statistics and sort next to std::sort, its row texts next to
# std::to_chars.
if(TARGET kx_count)
  ostrel_add_bench(count_result_bench SOURCES count_result_bench.cpp LIBS kx_count)
endif()
