parcel_benchmark(window_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/window_load.cpp LIBS parcel_runtime_window)
