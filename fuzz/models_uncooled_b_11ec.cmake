# The window-register sensor on the second board (11EC, 11E6): open, start at the four
# readouts and frame reads against simulated cameras whose identity, register answers
# and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_b_11ec_open_fuzz SOURCES uncooled_b_11ec_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_11ec_open_fuzz)
