# Cooled group B, the 1600 x 1100 camera on the first board and on the later board with
# the I/O block: open, start and frame reads against simulated cameras whose identity,
# version and revision words, register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_1600_open_fuzz SOURCES cooled_b_1600_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_1600_open_fuzz)
