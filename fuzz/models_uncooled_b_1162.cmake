# Camera 1162: open, start, frame reads, the bin/skip switch and the board thermometer
# against simulated cameras whose identity, register answers and trailers come from the
# input.
ostrel_add_fuzz(uncooled_b_1162_open_fuzz SOURCES uncooled_b_1162_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_1162_open_fuzz)
