# The colour 0x183A cameras with on-camera processing: open, start and frame reads against
# simulated cameras whose identity, version byte, register answers and frame trailers
# come from the input, on firmware below, inside and past Oc28's version ranges.
ostrel_add_fuzz(onboard_isp_183a_open_fuzz SOURCES onboard_isp_183a_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/onboard_isp_183a_open_fuzz)
