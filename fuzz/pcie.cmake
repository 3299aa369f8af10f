# PCIe cameras: the device description (XML and zip), register images, the
# register-file protocol and the description read of a card.
ostrel_add_fuzz(device_description_fuzz SOURCES device_description_fuzz.cpp LIBS ostrel_description
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/device_description_fuzz)
ostrel_add_fuzz(description_unzip_fuzz SOURCES description_unzip_fuzz.cpp LIBS ostrel_description
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/description_unzip_fuzz)
ostrel_add_fuzz(register_decode_fuzz SOURCES register_decode_fuzz.cpp LIBS ostrel_description
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/register_decode_fuzz)
ostrel_add_fuzz(pcie_reply_fuzz SOURCES pcie_reply_fuzz.cpp LIBS ostrel_pcie
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pcie_reply_fuzz)
ostrel_add_fuzz(pcie_readxml_fuzz SOURCES pcie_readxml_fuzz.cpp LIBS ostrel_pcie
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pcie_readxml_fuzz)

# Writes the seed corpora from the description writer and the simulated card (run by
# hand when they change: pcie_fuzz_seeds <fuzz/corpus>).
add_executable(pcie_fuzz_seeds pcie_fuzz_seeds.cpp)
target_link_libraries(pcie_fuzz_seeds PRIVATE platform_pcisim platform_zip_testing ostrel_pcie)
ostrel_project_warnings(pcie_fuzz_seeds)
