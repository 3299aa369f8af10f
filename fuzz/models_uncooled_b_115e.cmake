# The 1920 x 1080 cameras on the 0x230B board generation (115E, 1160, 117A): open, start
# and frame reads against simulated cameras whose identity, register answers and
# trailer bytes come from the input.
ostrel_add_fuzz(uncooled_b_115e_open_fuzz SOURCES uncooled_b_115e_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_115e_open_fuzz)
