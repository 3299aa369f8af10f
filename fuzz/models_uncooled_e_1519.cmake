# Cameras 1519, 14C4, 1431 and 1373: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then readout, depth,
# bandwidth, frame rate, strobe kept across exposures, gain, region, thermometer, black
# level, conversion gain, the still switch and trigger counts from the input.
ostrel_add_fuzz(uncooled_e_1519_open_fuzz SOURCES uncooled_e_1519_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_1519_open_fuzz)
