// A movie's soundtrack as the player mixes it, playing from the first frame to the last once
// with its scripts running: its streams, its frames' and buttons' sounds and the sounds its
// scripts start. What `swfrender --audio` writes and the soundtrack tests compare.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/player/player.h"

namespace swf {

// Interleaved stereo 16-bit samples at 44,100 Hz, as long as the movie's frames last at its
// frame rate. The player is left on its last frame.
std::vector<std::int16_t> exportSoundtrack(Player& player);

}  // namespace swf
