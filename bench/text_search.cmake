parcel_benchmark(text_search SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_search.cpp LIBS parcel_runtime)
