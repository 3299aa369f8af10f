# Cooled group B, the 4640 x 3506 cameras of the first board revision: open, start and
# frame reads against simulated cameras whose identity, register answers and frame tails
# come from the input.
ostrel_add_fuzz(cooled_b_4640_open_fuzz SOURCES cooled_b_4640_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_4640_open_fuzz)
