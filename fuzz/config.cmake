# Per-camera configuration: the identifier's parameter text (and the INI/JSON text
# readers), and the configuration block read from device storage.
ostrel_add_fuzz(config_params_fuzz SOURCES config_params_fuzz.cpp LIBS ostrel_config
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/config_params_fuzz)
ostrel_add_fuzz(config_eeprom_fuzz SOURCES config_eeprom_fuzz.cpp LIBS ostrel_config
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/config_eeprom_fuzz)
