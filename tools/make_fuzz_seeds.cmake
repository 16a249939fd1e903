# The fuzzer's seed movies of our own (scripts/make-fuzz-seeds.sh builds and runs it too).
add_executable(make_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/make_fuzz_seeds.cpp)
target_link_libraries(make_fuzz_seeds PRIVATE tlswfwriter)
