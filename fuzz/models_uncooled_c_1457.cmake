# The uncooled 3072 x 2048 colour camera on the 27 MHz design (1457): open, start and
# frame reads against simulated cameras whose identity, register answers and trailer
# bytes come from the input.
ostrel_add_fuzz(uncooled_c_1457_open_fuzz SOURCES uncooled_c_1457_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1457_open_fuzz)
