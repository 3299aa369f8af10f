# The I/O-line series' members on the 560-tick line (CModel12FA, CModel12F4): open, link
# training, start and frame reads against simulated cameras whose identity, register
# answers and frame trailers come from the input.
ostrel_add_fuzz(uncooled_b_12fa_open_fuzz SOURCES uncooled_b_12fa_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_12fa_open_fuzz)
