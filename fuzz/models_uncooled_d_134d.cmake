# Cameras 134D and 134F, the 5312 x 4592 sensor on camera 1359's design: open, start,
# frame reads, the resolution switch and the thermometer against simulated cameras whose
# identity, version word, register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_d_134d_open_fuzz SOURCES uncooled_d_134d_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_134d_open_fuzz)
