# Pipeline settings from configuration text: random INI/JSON through PL_LoadCfg.
ostrel_add_fuzz(pipeline_config_fuzz SOURCES pipeline_config_fuzz.cpp LIBS ostrel_pipeline
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pipeline_config_fuzz)
