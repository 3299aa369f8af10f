# Model drivers, groups 2 and 3: every driven model's open, start, frame read and
# temperature through the catalogue and the exported API, against its facts-row camera
# with identity, variant, training, thermometer and footer answers from the input.
ostrel_add_fuzz(group2_open_fuzz SOURCES group2_open_fuzz.cpp LIBS ostrel_models platform_camsim
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/group2_open_fuzz)
