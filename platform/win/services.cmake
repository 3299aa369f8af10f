# Services the library calls: GUIDs, text conversion, the registry store, atomic file
# replacement, message posting, debugger output, system information and the
# power-policy stand-ins.
target_sources(platform_win PRIVATE
  atomic_file.cpp
  debug_output.cpp
  guid.cpp
  message_post.cpp
  power_policy.cpp
  registry_store.cpp
  system_info.cpp
  text.cpp
)

ostrel_add_test(guid_test LABELS platform SOURCES guid_test.cpp LIBS platform_win)
ostrel_add_test(text_test LABELS platform SOURCES text_test.cpp LIBS platform_win)
ostrel_add_test(registry_store_test LABELS platform threads
  SOURCES registry_store_test.cpp LIBS platform_win)
ostrel_add_test(message_post_test LABELS platform threads
  SOURCES message_post_test.cpp LIBS platform_win)
ostrel_add_test(atomic_file_test LABELS platform security threads
  SOURCES atomic_file_test.cpp LIBS platform_win)
ostrel_add_test(debug_output_test LABELS platform SOURCES debug_output_test.cpp LIBS platform_win)
ostrel_add_test(system_info_test LABELS platform SOURCES system_info_test.cpp LIBS platform_win)
ostrel_add_test(power_policy_test LABELS platform SOURCES power_policy_test.cpp LIBS platform_win)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(registry_store.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
