// The structural check of an SWF file used for the playlist's hints (CheckSwfHeader). It
// answers true only when every step passes and never throws.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace swf {

// Checks the file at path (narrow path in the ANSI code page). An unopenable, empty or short
// file answers false.
bool CheckSwfHeader(const std::string& path);

// The same check over the whole contents of a file held in memory.
bool CheckSwfHeaderBytes(std::span<const std::uint8_t> file);

}  // namespace swf
