# The five colour 0x294A cameras with the processor in the camera: open, start and frame
# reads against simulated cameras whose identity, version byte, register answers and
# frame trailers come from the input.
ostrel_add_fuzz(onboard_isp_cmodel_294a_open_fuzz SOURCES onboard_isp_cmodel_294a_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/onboard_isp_cmodel_294a_open_fuzz)
