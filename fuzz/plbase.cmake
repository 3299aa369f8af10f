# The pipeline base: preset blobs (device configuration and preset files) and the
# defect storage read from the camera.
ostrel_add_fuzz(plbase_preset_blob_fuzz SOURCES plbase_preset_blob_fuzz.cpp LIBS ostrel_preset_codec
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plbase_preset_blob_fuzz)
ostrel_add_fuzz(plbase_defect_storage_fuzz SOURCES plbase_defect_storage_fuzz.cpp LIBS ostrel_plbase
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/plbase_defect_storage_fuzz)
