# The 4096 x 3000 monochrome camera with three resolutions (1522): open, start, frame
# reads and the still switch against simulated cameras whose identity, register answers
# and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_c_1522_open_fuzz SOURCES uncooled_c_1522_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_1522_open_fuzz)
