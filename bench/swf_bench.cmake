# The engine's load time of every corpus movie over plain zlib inflation of the same movie.
# A benchmark, not a test: run build/release/swf_load_bench [corpus dir].
add_executable(swf_load_bench ${CMAKE_CURRENT_LIST_DIR}/swf_load_bench.cpp)
target_link_libraries(swf_load_bench PRIVATE tlcore)
target_compile_definitions(swf_load_bench PRIVATE
  TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")

# A frame of a JPEG music video, shown by the player, over decoding its picture alone.
# Run build/release/jpeg_frame_bench [movie.swf].
add_executable(jpeg_frame_bench ${CMAKE_CURRENT_LIST_DIR}/jpeg_frame_bench.cpp)
target_link_libraries(jpeg_frame_bench PRIVATE tlcore)
target_compile_definitions(jpeg_frame_bench PRIVATE
  TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
