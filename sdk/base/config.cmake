# Per-camera configuration: parameter items, INI/JSON/registry/device-storage sources.
find_package(BZip2 REQUIRED)
find_package(Boost 1.74 REQUIRED)

add_library(ostrel_config STATIC
  implcfg.cpp
  implcfg_params.cpp
  config_tree.cpp
  config_block.cpp
  config_value_text.cpp
)
target_link_libraries(ostrel_config PUBLIC ostrel_base Boost::headers BZip2::BZip2)
ostrel_project_warnings(ostrel_config)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_config)

ostrel_add_test(implcfg_test LABELS ostrel-base
  SOURCES implcfg_test.cpp implcfg_params_test.cpp config_block_test.cpp config_value_text_test.cpp
  LIBS ostrel_config)
