# The uncooled 5280 x 3956 camera with the 8-bit-register sensor (12CD): open, start and
# frame reads against simulated cameras whose identity, register answers and trailer
# bytes come from the input.
ostrel_add_fuzz(uncooled_b_12cd_open_fuzz SOURCES uncooled_b_12cd_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_12cd_open_fuzz)
