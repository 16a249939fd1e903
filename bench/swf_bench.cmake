# The engine's load time of every corpus movie over plain zlib inflation of the same movie.
# A benchmark, not a test: run build/<tree>/swf_load_bench [corpus dir].
add_executable(swf_load_bench ${CMAKE_CURRENT_LIST_DIR}/swf_load_bench.cpp)
target_link_libraries(swf_load_bench PRIVATE tlcore)
target_compile_definitions(swf_load_bench PRIVATE
  TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
