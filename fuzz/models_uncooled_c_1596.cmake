# Camera 1596: open, start and frame reads against simulated cameras whose
# identification at 0xFF00, register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_c_1596_open_fuzz SOURCES uncooled_c_1596_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1596_open_fuzz)
