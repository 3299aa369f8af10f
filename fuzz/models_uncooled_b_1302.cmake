# The 3840 x 2160 camera on the uncooled 0x485A board (1302): open, start and frame reads
# against simulated cameras whose identity, version byte, register answers and trailer
# bytes come from the input.
ostrel_add_fuzz(uncooled_b_1302_open_fuzz SOURCES uncooled_b_1302_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1302_open_fuzz)
