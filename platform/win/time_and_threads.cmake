# The clock (steady, virtual, scaled), events, the condition variable and threads.
target_sources(platform_win PRIVATE
  clock.cpp
  condition_variable.cpp
  event.cpp
  scaled_clock.cpp
  thread.cpp
  thread_id.cpp
  virtual_clock.cpp
)

ostrel_add_test(clock_test LABELS platform SOURCES clock_test.cpp LIBS platform_win)
ostrel_add_test(virtual_clock_test LABELS platform threads SOURCES virtual_clock_test.cpp LIBS platform_win)
ostrel_add_test(scaled_clock_test LABELS platform threads SOURCES scaled_clock_test.cpp LIBS platform_win)
ostrel_add_test(event_test LABELS platform threads SOURCES event_test.cpp LIBS platform_win)
ostrel_add_test(condition_variable_test LABELS platform threads
  SOURCES condition_variable_test.cpp LIBS platform_win)
ostrel_add_test(thread_test LABELS platform threads SOURCES thread_test.cpp LIBS platform_win)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(scaled_clock.cpp virtual_clock.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
