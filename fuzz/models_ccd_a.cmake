# The CcdA cameras: open, start, frame reads and settings against simulated cameras whose
# front-end form answer, register answers and frames come from the input.
ostrel_add_fuzz(ccd_a_open_fuzz SOURCES ccd_a_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ccd_a_open_fuzz)
