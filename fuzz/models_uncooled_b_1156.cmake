# The continuously streaming colour camera on the 0x230A sensor (1156): open, start at
# both readouts and frame reads against simulated cameras whose identity, register
# answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_b_1156_open_fuzz SOURCES uncooled_b_1156_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1156_open_fuzz)
