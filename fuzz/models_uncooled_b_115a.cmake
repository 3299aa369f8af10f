# The 3040 x 2048 cameras on the later 0x230B board (115A, 11CA, 115C, 11CC): open, start,
# frame reads and the board thermometer against simulated cameras whose identity,
# register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_b_115a_open_fuzz SOURCES uncooled_b_115a_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_115a_open_fuzz)
