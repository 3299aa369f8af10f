# Cameras 107D and 107C: open with hostile identities, start, frame reads and settings
# against simulated cameras whose register answers and frames come from the input.
ostrel_add_fuzz(cmos_b_107d_open_fuzz SOURCES cmos_b_107d_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cmos_b_107d_open_fuzz)
