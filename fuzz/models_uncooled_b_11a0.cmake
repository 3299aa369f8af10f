# The 5440 x 3648 window-register cameras on the first board (11A0, 11A2, 1112): open,
# start and frame reads against simulated cameras whose identity, register answers and
# trailer bytes come from the input, then the version word and the board thermometer.
ostrel_add_fuzz(uncooled_b_11a0_open_fuzz SOURCES uncooled_b_11a0_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_11a0_open_fuzz)
