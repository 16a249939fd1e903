// libFuzzer target over the sound decoders: MP3 (frame search, every frame decoded with the
// reservoir kept across frames), SWF ADPCM and PCM. The first byte picks the decoder and its
// channel count; the rest is the sound data. Built and run by scripts/fuzz_codecs.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "swf/codec/adpcm.h"
#include "swf/codec/mp3_decoder.h"
#include "swf/codec/pcm.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void fuzz_mp3(const std::uint8_t* data, std::size_t size) {
  static swf::codec::Mp3Decoder decoder;  // reused, as a player reuses it from frame to frame
  decoder.reset();
  static std::int16_t pcm[swf::codec::Mp3Decoder::kMaxPcmSamples];
  std::size_t pos = swf::codec::find_mp3_frame(data, size);
  while (pos < size) {
    const auto r = decoder.decode_frame(data + pos, size - pos, pcm);
    if (r.status == swf::codec::Mp3Status::need_more_data) break;
    if (r.status == swf::codec::Mp3Status::bad_header || r.status == swf::codec::Mp3Status::free_format) {
      pos = swf::codec::find_mp3_frame(data, size, pos + 1);
      continue;
    }
    require(r.consumed > 0 && r.consumed <= size - pos);
    require(r.samples == 576 || r.samples == 1152);
    pos += r.consumed;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const int channels = (choice & 1) ? 2 : 1;
  ++data;
  --size;
  switch ((choice >> 1) % 3) {
    case 0:
      fuzz_mp3(data, size);
      break;
    case 1: {
      const std::size_t capacity = swf::codec::adpcm_frame_capacity(size, channels);
      std::vector<std::int16_t> out(capacity * static_cast<std::size_t>(channels));
      const auto r = swf::codec::decode_adpcm(data, size, channels, out.data(), capacity);
      require(r.frames <= capacity);
      break;
    }
    default: {
      std::vector<std::int16_t> out(size + 2);
      require(swf::codec::decode_pcm(data, size, channels, (choice & 8) != 0, out.data(), size) <= size);
      break;
    }
  }
  return 0;
}
