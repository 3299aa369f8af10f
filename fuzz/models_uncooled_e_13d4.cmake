# Cameras 13D4, 140A and 13D2: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then readout, depth,
# bandwidth, frame rate, strobe kept across exposures, gain, region, thermometer,
# sharpening, denoise and trigger counts from the input.
ostrel_add_fuzz(uncooled_e_13d4_open_fuzz SOURCES uncooled_e_13d4_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13d4_open_fuzz)
