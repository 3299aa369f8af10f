# The 3200 x 2200 and 1600 x 1100 family of the uncooled group C: open, start and frame
# reads against simulated cameras whose identity, version byte, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(uncooled_c_1513_open_fuzz SOURCES uncooled_c_1513_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1513_open_fuzz)
