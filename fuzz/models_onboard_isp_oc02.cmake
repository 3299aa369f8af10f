# The colour 1920 x 1080 0x250A camera with on-camera processing: open, start and frame
# reads against simulated cameras whose identity, version byte, register answers and
# frame trailers come from the input, on firmware below, inside and past the version range.
ostrel_add_fuzz(onboard_isp_oc02_open_fuzz SOURCES onboard_isp_oc02_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/onboard_isp_oc02_open_fuzz)
