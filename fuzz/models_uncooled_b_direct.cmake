# The direct-addressing cameras 10F6 and 100B: open, start and frame reads against
# simulated cameras whose identity, frame-marker byte, register answers, frame words and
# trailers come from the input.
ostrel_add_fuzz(uncooled_b_direct_open_fuzz SOURCES uncooled_b_direct_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_b_direct_open_fuzz)
