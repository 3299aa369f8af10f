# Cameras 13E2 and 149D, the 2848 x 2848 sensor of chip id 0x487A: open, start, frame
# reads, the still switch and the thermometer against simulated cameras whose identity,
# revision word, register answers and trailer bytes come from the input.
ostrel_add_fuzz(uncooled_e_13e2_open_fuzz SOURCES uncooled_e_13e2_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13e2_open_fuzz)
