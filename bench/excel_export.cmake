# The export through the spreadsheet units against libxlsxwriter directly. It
# drives the units in the small program the units' tests use.
if(TARGET parcel_office)
    parcel_benchmark(excel_export
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/excel_export.cpp ${PROJECT_SOURCE_DIR}/tests/office/ExcelProgram.cpp
                ${PROJECT_SOURCE_DIR}/tests/support/window/WindowRuntime.cpp
        LIBS parcel_office PkgConfig::XLSXWRITER)
    target_include_directories(excel_export PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
