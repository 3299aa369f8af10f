# The 4640 x 3506 cameras on the simpler uncooled board (1104, 1102, 1158): open, start
# and frame reads against simulated cameras whose identity, register answers and trailer
# bytes come from the input.
ostrel_add_fuzz(uncooled_b_1104_open_fuzz SOURCES uncooled_b_1104_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1104_open_fuzz)
