# Firmware package files and FPGA programming images.
ostrel_add_fuzz(firmware_package_fuzz SOURCES firmware_package_fuzz.cpp
  LIBS ostrel_accessory PkgConfig::LIBMD CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/firmware_package_fuzz)
ostrel_add_fuzz(fpga_image_fuzz SOURCES fpga_image_fuzz.cpp
  LIBS ostrel_accessory platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/fpga_image_fuzz)
