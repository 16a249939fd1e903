# The mixer's band-limited resampling over linear interpolation, both timed in the same run.
# A benchmark, not a test: run build/release/resample_bench.
add_executable(resample_bench ${CMAKE_CURRENT_LIST_DIR}/resample_bench.cpp)
target_link_libraries(resample_bench PRIVATE tlcore)
