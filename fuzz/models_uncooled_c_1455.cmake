# Camera 1455 of the uncooled group C: open, start and frame reads against simulated
# cameras whose identity, version byte, register answers and frame trailers come from
# the input.
ostrel_add_fuzz(uncooled_c_1455_open_fuzz SOURCES uncooled_c_1455_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1455_open_fuzz)
