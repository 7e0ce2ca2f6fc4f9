parcel_benchmark(dll_call SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dll_call.cpp LIBS parcel_runtime)
add_dependencies(dll_call kernel32)
