# The export through the spreadsheet units against libxlsxwriter directly. It
# drives the units in the small program the units' tests also use (testbed/).
if(TARGET parcel_testbed_office)
    parcel_benchmark(excel_export SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/excel_export.cpp
        LIBS parcel_testbed_office PkgConfig::XLSXWRITER)
endif()
