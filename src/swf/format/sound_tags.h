// The sound tags read into records: DefineSound, StartSound, StartSound2, DefineButtonSound,
// SoundStreamHead(2). A payload too short
// for a record's fixed part gives nothing; optional parts cut short are left out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "swf/model/sound.h"

namespace swf {

namespace tag {
inline constexpr std::uint16_t DefineSound = 14, StartSound = 15, DefineButtonSound = 17,
    SoundStreamHead = 18, SoundStreamBlock = 19, SoundStreamHead2 = 45, StartSound2 = 89;
}

struct DefineSoundRecord {
  std::uint16_t id = 0;
  model::SoundFormatFields fields;
  std::uint32_t sampleCount = 0;
  std::span<const std::uint8_t> data;  // into the payload; MP3 data opens with its seek field
};
std::optional<DefineSoundRecord> readDefineSound(std::span<const std::uint8_t> payload);

struct StartSoundRecord {
  std::uint16_t soundId = 0;      // StartSound
  std::string className;          // StartSound2: a sound named by class, which we cannot play
  model::SoundInfo info;
};
// `code` is 15 or 89.
std::optional<StartSoundRecord> readStartSound(std::uint16_t code, std::span<const std::uint8_t> payload);

struct ButtonSoundRecord {
  std::uint16_t buttonId = 0;
  struct Entry {
    std::uint16_t soundId = 0;  // 0: no sound for this change of state
    model::SoundInfo info;
  };
  // Pointer leaving the button, entering it, pressing it, releasing it over it.
  std::array<Entry, 4> sounds{};
};
std::optional<ButtonSoundRecord> readDefineButtonSound(std::span<const std::uint8_t> payload);

struct StreamHeadRecord {
  model::SoundFormatFields fields;  // of the stream
  std::uint16_t samplesPerBlock = 0;
  std::int16_t latencySeek = 0;     // MP3 only: samples to drop at the start
};
std::optional<StreamHeadRecord> readSoundStreamHead(std::span<const std::uint8_t> payload);

}  // namespace swf
