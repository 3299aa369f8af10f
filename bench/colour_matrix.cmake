# The colour matrix run in each form next to memcpy and, where OpenCV is found, its
# transform followed by a table lookup.
ostrel_add_bench(colour_matrix_bench SOURCES colour_matrix_bench.cpp LIBS ostrel_demosaic)
if(TARGET bench_opencv)
  target_link_libraries(colour_matrix_bench PRIVATE bench_opencv)
  target_compile_definitions(colour_matrix_bench PRIVATE OSTREL_BENCH_WITH_OPENCV)
endif()
