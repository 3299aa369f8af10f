# Cooled group A, the 1600 x 1100, 3008 x 3008 and 3200 x 2200 cameras on both
# boards: open, start and frame reads against simulated cameras whose identity, version
# and receiver words, register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_a1_a5_a3_open_fuzz SOURCES cooled_a1_a5_a3_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_a1_a5_a3_open_fuzz)
