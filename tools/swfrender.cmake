# swfrender: a frame of a movie as a PNG file (native build; see the README).
add_executable(swfrender ${CMAKE_CURRENT_LIST_DIR}/swfrender.cpp)
target_link_libraries(swfrender PRIVATE tlcore tlnative)
