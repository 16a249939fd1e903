// How much memory one movie may hold: decoded bitmaps, decoded sounds, the surfaces of its
// layers and its scripts' objects and strings. A movie that goes over stops for good, and its
// player lets go of what it can; the program around it goes on.
//
// The default is 512 MB. The program is 32-bit: its address space is 2 GB, which the program,
// the system's libraries, the heap's fragmentation and the file of the movie itself share, and
// two players may be alive at once (the main movie and the playlist's preview). A quarter of the
// address space each leaves both room, and is far above what real movies hold (a full-screen
// layer is a few MB, the largest bitmap the decoders accept 64 MB).
#pragma once

#include <cstddef>

namespace swf {

inline constexpr std::size_t kDefaultMemoryBudget = 512u << 20;

// What a movie holds now, in bytes. Bitmaps, sounds and layers are counted exactly (pixels and
// samples); scripts as their interpreter counts them (objects, properties, elements, strings).
struct MemoryUse {
  std::size_t bitmaps = 0;
  std::size_t sounds = 0;
  std::size_t layers = 0;
  std::size_t scripts = 0;
  std::size_t total() const { return bitmaps + sounds + layers + scripts; }
};

}  // namespace swf
