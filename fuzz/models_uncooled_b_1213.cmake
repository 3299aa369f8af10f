# The colour 4640 x 3506 camera without cooling on the third board (1213): open, start,
# frame reads and the long single frame's footer against simulated cameras whose
# identity, register answers, footers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_b_1213_open_fuzz SOURCES uncooled_b_1213_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1213_open_fuzz)
