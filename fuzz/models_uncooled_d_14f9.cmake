# The 3536 x 3536 direct-sensor camera (14F9): open, start, frame reads, the still switch,
# bandwidth, exposure and trigger counts against simulated cameras whose identity, version
# word, register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_d_14f9_open_fuzz SOURCES uncooled_d_14f9_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_14f9_open_fuzz)
