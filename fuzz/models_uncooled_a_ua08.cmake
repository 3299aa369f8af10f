# The I/O-line camera on the 0x174A sensor of the uncooled group A: open, start and frame
# reads against simulated cameras whose identity, version word, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(uncooled_a_ua08_open_fuzz SOURCES uncooled_a_ua08_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_a_ua08_open_fuzz)
