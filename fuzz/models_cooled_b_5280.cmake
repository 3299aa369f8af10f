# Cooled group B, the 5280 x 3956 cameras on the later board without and with the I/O
# block: open, start and frame reads against simulated cameras whose identity, version
# word, register answers and frame trailers come from the input.
ostrel_add_fuzz(cooled_b_5280_open_fuzz SOURCES cooled_b_5280_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cooled_b_5280_open_fuzz)
