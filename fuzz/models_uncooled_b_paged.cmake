# The paged-register cameras (119C, 1009, 100A, 1008): open, start and frame reads
# against simulated cameras whose identity, version byte, register answers and frame
# words come from the input.
ostrel_add_fuzz(uncooled_b_paged_open_fuzz SOURCES uncooled_b_paged_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_paged_open_fuzz)
