parcel_benchmark(history_write SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/history_write.cpp
    LIBS parcel_history parcel_runtime Qt6::Core CURL::libcurl)
if(TARGET tracking-sim)
    add_dependencies(history_write tracking-sim)
endif()
