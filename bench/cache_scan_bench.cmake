# The cache button over a large URL cache: the scanner's walk and the real program's scan
# against a plain enumeration of the same cache, and the longest pause of the program's message
# loop meanwhile. A benchmark, not a test: run wine build/win/bin/cache_scan_bench.exe [entries].
# Windows only: it drives tlflash.exe through the end-to-end driver.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  return()
endif()
add_executable(cache_scan_bench ${CMAKE_CURRENT_LIST_DIR}/cache_scan_bench.cpp)
# The driver's steps report through googletest's assertion results.
target_link_libraries(cache_scan_bench PRIVATE tlwin tldriverlib gtest)
target_include_directories(cache_scan_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
set_target_properties(cache_scan_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})
add_dependencies(cache_scan_bench tlflash)
