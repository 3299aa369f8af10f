# Cooled group B, the 3200 x 2200 camera on the boards with the I/O block and on the later
# board without it: open, start and frame reads against simulated cameras whose identity,
# version word, register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_3200_open_fuzz SOURCES cooled_b_3200_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_3200_open_fuzz)
