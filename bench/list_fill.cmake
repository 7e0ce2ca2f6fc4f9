parcel_benchmark(list_fill SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_fill.cpp LIBS parcel_units)
