# The image database's connection-string composer and stored-password readers; the
# seeds are the tests' vectors.
if(TARGET kx_database)
  ostrel_add_fuzz(db_connection_string_fuzz SOURCES db_connection_string_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_connection_string_fuzz)
  ostrel_add_fuzz(db_password_fuzz SOURCES db_password_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_password_fuzz)
  ostrel_add_fuzz(db_secret_file_fuzz SOURCES db_secret_file_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_secret_file_fuzz)
endif()
# Record filters and cell texts: typed find texts, dates and stored field values.
if(TARGET kx_database)
  ostrel_add_fuzz(db_filter_fuzz SOURCES db_filter_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_filter_fuzz)
  ostrel_add_fuzz(db_value_format_fuzz SOURCES db_value_format_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_value_format_fuzz)
endif()
# Value lists: the stored form's split and join.
if(TARGET kx_database)
  ostrel_add_fuzz(db_value_list_fuzz SOURCES db_value_list_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_value_list_fuzz)
endif()
# Rows another client wrote (configuration, version, cells), read back from an embedded
# SQLite database the harness makes (needs libsqliteodbc).
if(TARGET kx_database)
  ostrel_add_fuzz(db_rows_fuzz SOURCES db_rows_fuzz.cpp LIBS kx_database
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/db_rows_fuzz)
endif()
