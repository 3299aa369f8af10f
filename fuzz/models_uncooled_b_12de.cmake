# The full-HD camera on the 0x462A sensor (12DE): open, start and frame reads against
# simulated cameras whose identity, register answers and trailer bytes come from the
# input.
ostrel_add_fuzz(uncooled_b_12de_open_fuzz SOURCES uncooled_b_12de_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_12de_open_fuzz)
