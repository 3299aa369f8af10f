# Uncooled group A, the 0x273A camera: open, start and frame reads in both readout modes
# against simulated cameras whose identity, version byte, register answers and frame
# trailers come from the input.
ostrel_add_fuzz(uncooled_a_273a_open_fuzz SOURCES uncooled_a_273a_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_273a_open_fuzz)
