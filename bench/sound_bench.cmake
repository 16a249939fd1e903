# The player's processor time while playing a music video with its sound, against the time of
# decoding its soundtrack alone, and against the movie's own length. A benchmark, not a test:
# run build/release/sound_bench [movie]. Built optimised and without the sanitizers.
find_package(ZLIB)
if(ZLIB_FOUND)
  # The whole portable code again, optimised: the player needs every layer of the engine.
  add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp ${TL_PORTABLE_SOURCES})
  target_include_directories(sound_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(sound_bench PRIVATE ZLIB::ZLIB tl_jpeg tl_avcodec)
  target_compile_definitions(sound_bench PRIVATE TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  set_property(TARGET sound_bench PROPERTY COMPILE_OPTIONS -O2 -g -Wall -Wextra)
  set_property(TARGET sound_bench PROPERTY LINK_OPTIONS "")
endif()
