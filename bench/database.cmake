# The image database's store and page fill next to a file and a bare ODBC fetch.
if(TARGET kx_database)
  ostrel_add_bench(database_bench SOURCES database_bench.cpp LIBS kx_database)
endif()
