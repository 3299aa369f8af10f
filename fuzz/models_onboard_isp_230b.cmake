# The 0x230B cameras with on-camera processing (Oc09, Oc10, Oc11): open, start and frame
# reads against simulated cameras whose identity, version byte, register answers and
# frame trailers come from the input, with Oc09 on firmware across its version ranges.
ostrel_add_fuzz(onboard_isp_230b_open_fuzz SOURCES onboard_isp_230b_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/onboard_isp_230b_open_fuzz)
