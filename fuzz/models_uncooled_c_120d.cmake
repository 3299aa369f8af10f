# Cameras 120D and 11C4: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then a started camera
# with speed, exposure, gain, region, trigger and (11C4) still switch from the input.
ostrel_add_fuzz(uncooled_c_120d_open_fuzz SOURCES uncooled_c_120d_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_120d_open_fuzz)
