# The pipeline object: creation, setters, configuration storage, the tone, level,
# white-balance and colour tables, and the raw-, colour- and output-domain kernels.
add_library(ostrel_pipeline STATIC
  pipeline.cpp
  pipeline_setters.cpp
  pipeline_config.cpp
  tone_mapping.cpp
  lookup_tables.cpp
  hue_saturation.cpp
  colour_temperature.cpp
  white_balance.cpp
  colour_tone.cpp
  raw_stage.cpp
  output_domain.cpp
  histogram.cpp
)
target_link_libraries(ostrel_pipeline PUBLIC ostrel_config ostrel_frame_kernels ostrel_pixel_routines)
ostrel_project_warnings(ostrel_pipeline)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_pipeline)

ostrel_add_test(pipeline_test LABELS ostrel-pipeline
  SOURCES pipeline_test.cpp pipeline_setters_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(pipeline_config_test LABELS ostrel-pipeline
  SOURCES pipeline_config_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(lookup_tables_test LABELS ostrel-pipeline
  SOURCES lookup_tables_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(white_balance_test LABELS ostrel-pipeline
  SOURCES white_balance_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(colour_tone_test LABELS ostrel-pipeline
  SOURCES colour_tone_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(pipeline_kernels_test LABELS ostrel-pipeline
  SOURCES raw_stage_test.cpp output_domain_test.cpp histogram_test.cpp LIBS ostrel_pipeline)
ostrel_add_test(pipeline_threads_test LABELS ostrel-pipeline threads
  SOURCES pipeline_threads_test.cpp LIBS ostrel_pipeline)
