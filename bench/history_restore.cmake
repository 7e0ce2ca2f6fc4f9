parcel_benchmark(history_restore SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/history_restore.cpp
    LIBS parcel_history parcel_runtime Qt6::Core)
