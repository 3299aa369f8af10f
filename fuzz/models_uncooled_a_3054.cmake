# The 0x3054 and 0x3010 cameras of the uncooled group A: open, start and frame reads against
# simulated cameras whose sensor identification, version word, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(uncooled_a_3054_open_fuzz SOURCES uncooled_a_3054_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_3054_open_fuzz)
