parcel_benchmark(excel_engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/excel_engine.cpp LIBS parcel_office_engine)
