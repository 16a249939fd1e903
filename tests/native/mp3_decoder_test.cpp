// Our MP3 decoder against libmpg123 on the same bytes: every MPEG version, every channel mode,
// mid/side and intensity stereo, short blocks and the bit reservoir; and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/codec/mp3_decoder.h"
#include "swf/codec/mp3_frame_header.h"
#include "../support/swf_stream_blocks.h"

#ifdef TL_HAVE_LIBMPG123
#include "../support/mpg123_oracle.h"
#endif

namespace {

using swf::codec::Mp3Decoder;
using swf::codec::Mp3FrameFacts;
using swf::codec::Mp3Status;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct OurDecode {
  std::vector<std::int16_t> pcm;
  int channels = 0;
  int sampleRate = 0;
  int frames = 0;
  int max_main_data_begin = 0;
  Mp3FrameFacts seen;  // or-ed over the frames
};

OurDecode decode_ours(const Bytes& mp3) {
  OurDecode out;
  Mp3Decoder decoder;
  std::int16_t pcm[Mp3Decoder::kMaxPcmSamples];
  std::size_t pos = swf::codec::findMp3Frame(mp3.data(), mp3.size());
  while (pos < mp3.size()) {
    const auto r = decoder.decodeFrame(mp3.data() + pos, mp3.size() - pos, pcm);
    if (r.status == Mp3Status::NeedMoreData) break;
    if (r.status == Mp3Status::BadHeader || r.status == Mp3Status::FreeFormat) {
      pos = swf::codec::findMp3Frame(mp3.data(), mp3.size(), pos + 1);
      continue;
    }
    out.channels = r.header.channels;
    out.sampleRate = r.header.sampleRate;
    ++out.frames;
    out.max_main_data_begin = std::max(out.max_main_data_begin, r.facts.mainDataBegin);
    out.seen.shortBlocks |= r.facts.shortBlocks;
    out.seen.midSide |= r.facts.midSide;
    out.seen.intensity |= r.facts.intensity;
    out.pcm.insert(out.pcm.end(), pcm, pcm + r.samples * r.header.channels);
    pos += r.consumed;
  }
  return out;
}

// Signal-to-noise ratio of `ours` against `reference`, in dB.
double snr_db(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& ours) {
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const double r = reference[i], d = double(ours[i]) - r;
    signal += r * r;
    noise += d * d;
  }
  if (noise == 0) return 200;
  return 10 * std::log10(signal / noise);
}

// Bit access to a frame's side information (big-endian bit order).
unsigned get_bits(const Bytes& b, std::size_t at, unsigned n) {
  unsigned v = 0;
  for (unsigned i = 0; i < n; ++i, ++at) v = (v << 1) | ((b[at >> 3] >> (7 - (at & 7))) & 1u);
  return v;
}
void put_bits(Bytes& b, std::size_t at, unsigned n, unsigned v) {
  for (unsigned i = 0; i < n; ++i, ++at) {
    const unsigned bit = (v >> (n - 1 - i)) & 1u;
    b[at >> 3] = static_cast<std::uint8_t>((b[at >> 3] & ~(0x80u >> (at & 7))) | (bit << (7 - (at & 7))));
  }
}

// Bits the MPEG-2 scale factors of a long-block granule take, for scalefacCompress `sfc`
// read as an ordinary channel or as the intensity channel.
unsigned lsf_long_scale_factor_bits(unsigned sfc, bool intensity, unsigned* bands_with_bits = nullptr) {
  unsigned slen[4] = {}, counts[4] = {};
  if (!intensity) {
    if (sfc < 400) {
      slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = (sfc & 15) >> 2, slen[3] = sfc & 3;
      counts[0] = 6, counts[1] = 5, counts[2] = 5, counts[3] = 5;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc & 3;
      counts[0] = 6, counts[1] = 5, counts[2] = 7, counts[3] = 3;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3, slen[1] = sfc % 3;
      counts[0] = 11, counts[1] = 10;
    }
  } else {
    unsigned isc = sfc >> 1;
    if (isc < 180) {
      slen[0] = isc / 36, slen[1] = (isc % 36) / 6, slen[2] = (isc % 36) % 6;
      counts[0] = counts[1] = counts[2] = 7;
    } else if (isc < 244) {
      isc -= 180;
      slen[0] = (isc & 63) >> 4, slen[1] = (isc & 15) >> 2, slen[2] = isc & 3;
      counts[0] = counts[1] = counts[2] = 6, counts[3] = 3;
    } else {
      isc -= 244;
      slen[0] = isc / 3, slen[1] = isc % 3;
      counts[0] = 8, counts[1] = 8, counts[2] = 5;
    }
  }
  if (bands_with_bits) {
    *bands_with_bits = 0;
    for (int p = 0; p < 4; ++p) *bands_with_bits += slen[p] ? counts[p] : 0;
  }
  return slen[0] * counts[0] + slen[1] * counts[1] + slen[2] * counts[2] + slen[3] * counts[3];
}

// Turns on intensity stereo in the joint-stereo frames whose granules all use long blocks (a
// path no encoder at hand produces). The right channel's upper bands then carry intensity
// positions. MPEG-1 reads its scale factors the same either way; MPEG-2 reads the intensity
// channel's differently, so its scalefacCompress is rewritten to one that takes exactly as
// many bits: both decoders then parse the same bits and the spectra stay intact.
Bytes with_intensity_stereo(Bytes mp3, int* frames_changed) {
  *frames_changed = 0;
  std::size_t pos = swf::codec::findMp3Frame(mp3.data(), mp3.size());
  for (int index = 0; pos + 4 <= mp3.size(); ++index) {
    swf::codec::Mp3FrameHeader h;
    if (swf::codec::parseMp3Header(mp3.data() + pos, h) != swf::codec::Mp3HeaderError::None) break;
    if (pos + static_cast<std::size_t>(h.frameBytes) > mp3.size()) break;
    const std::size_t side = (pos + 4 + (h.hasCrc ? 2 : 0)) * 8;
    const bool mpeg1 = h.version == swf::codec::MpegVersion::Mpeg1;
    const std::size_t first = side + (mpeg1 ? 20 : 10);
    const unsigned per_channel = mpeg1 ? 59 : 63;
    bool all_long = true;
    for (int k = 0; k < h.granules * h.channels; ++k) {
      const std::size_t at = first + per_channel * static_cast<unsigned>(k) + (mpeg1 ? 33 : 38);
      if (get_bits(mp3, at, 1) && get_bits(mp3, at + 1, 2) == 2) all_long = false;
    }
    if (h.mode == swf::codec::Mp3ChannelMode::JointStereo && all_long) {
      bool ok = true;
      if (!mpeg1) {
        const std::size_t sfc_at = first + per_channel + 29;
        const unsigned bits = lsf_long_scale_factor_bits(get_bits(mp3, sfc_at, 9), false);
        // Of the codes that fit, take the one giving the most bands a position of their own.
        int best_sfc = -1;
        unsigned best_bands = 0;
        for (unsigned isc = 0; isc < 256; ++isc) {
          const unsigned sfc = isc * 2 + static_cast<unsigned>(index & 1);
          unsigned bands = 0;
          if (lsf_long_scale_factor_bits(sfc, true, &bands) == bits && (best_sfc < 0 || bands > best_bands)) {
            best_sfc = static_cast<int>(sfc);
            best_bands = bands;
          }
        }
        ok = best_sfc >= 0;
        if (ok) put_bits(mp3, sfc_at, 9, static_cast<unsigned>(best_sfc));
      }
      if (ok) {
        mp3[pos + 3] |= 0x10;
        ++*frames_changed;
      }
    }
    pos += static_cast<std::size_t>(h.frameBytes);
  }
  return mp3;
}

constexpr double kMinSnrDb = 60.0;

struct Fixture {
  const char* file;
  int sampleRate;
  int channels;
  bool intensity;  // decode with the intensity bit set
};

class Mp3AgainstMpg123 : public ::testing::TestWithParam<Fixture> {};

TEST_P(Mp3AgainstMpg123, MatchesSampleForSample) {
#ifndef TL_HAVE_LIBMPG123
  GTEST_SKIP() << "libmpg123 is not installed";
#else
  const Fixture& f = GetParam();
  Bytes mp3 = read_file(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / f.file);
  ASSERT_FALSE(mp3.empty()) << f.file;
  int intensity_frames = 0;
  const Bytes original = mp3;
  if (f.intensity) {
    mp3 = with_intensity_stereo(std::move(mp3), &intensity_frames);
    ASSERT_GE(intensity_frames, 3) << "too few frames to carry intensity stereo";
  }
  const OurDecode ours = decode_ours(mp3);
  const auto reference = testsupport::mpg123_decode_all(mp3);
  ASSERT_TRUE(reference.ok);
  EXPECT_EQ(ours.sampleRate, f.sampleRate);
  EXPECT_EQ(ours.channels, f.channels);
  EXPECT_EQ(reference.channels, f.channels);
  ASSERT_EQ(ours.pcm.size(), reference.pcm.size()) << ours.frames << " frames";
  ASSERT_FALSE(ours.pcm.empty());
  const double snr = snr_db(reference.pcm, ours.pcm);
  RecordProperty("snr_db", std::to_string(snr));
  std::printf("  %s: %d frames (%d with intensity stereo), SNR %.1f dB, largest reservoir use %d bytes\n",
              f.file, ours.frames, intensity_frames, snr, ours.max_main_data_begin);
  EXPECT_GE(snr, kMinSnrDb);
  if (f.intensity) {
    // The intensity positions must change what is heard, or the case shows nothing.
    EXPECT_TRUE(ours.seen.intensity);
    const OurDecode plain = decode_ours(original);
    ASSERT_EQ(plain.pcm.size(), ours.pcm.size());
    EXPECT_LT(snr_db(plain.pcm, ours.pcm), 40.0);
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Mp3AgainstMpg123,
    ::testing::Values(Fixture{"mpeg1_44k_joint.mp3", 44100, 2, false},
                      Fixture{"mpeg1_44k_joint.mp3", 44100, 2, true},
                      Fixture{"mpeg1_48k_stereo.mp3", 48000, 2, false},
                      Fixture{"mpeg1_32k_mono.mp3", 32000, 1, false},
                      Fixture{"mpeg1_44k_vbr.mp3", 44100, 2, false},
                      Fixture{"mpeg2_22k_joint.mp3", 22050, 2, false},
                      Fixture{"mpeg2_22k_joint.mp3", 22050, 2, true},
                      Fixture{"mpeg2_24k_mono.mp3", 24000, 1, false},
                      Fixture{"mpeg2_16k_stereo.mp3", 16000, 2, false},
                      Fixture{"mpeg25_11k_joint.mp3", 11025, 2, false},
                      Fixture{"mpeg25_11k_joint.mp3", 11025, 2, true},
                      Fixture{"mpeg25_12k_mono.mp3", 12000, 1, false},
                      Fixture{"mpeg25_8k_stereo.mp3", 8000, 2, false}),
    [](const auto& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name + (info.param.intensity ? "_intensity" : "");
    });

// Together the fixtures take every path of the decoder that the comparison is meant to cover.
TEST(Mp3Fixtures, CoverShortBlocksMidSideAndADeepReservoir) {
  bool shortBlocks[3] = {}, midSide = false;
  int deepest_reservoir = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TL_FIXTURE_DIR) / "mp3")) {
    const OurDecode ours = decode_ours(read_file(entry.path()));
    Bytes head = read_file(entry.path());
    swf::codec::Mp3FrameHeader h;
    ASSERT_EQ(swf::codec::parseMp3Header(head.data() + swf::codec::findMp3Frame(head.data(), head.size()), h),
              swf::codec::Mp3HeaderError::None);
    shortBlocks[static_cast<int>(h.version)] |= ours.seen.shortBlocks;
    midSide |= ours.seen.midSide;
    deepest_reservoir = std::max(deepest_reservoir, ours.max_main_data_begin);
  }
  EXPECT_TRUE(shortBlocks[0] && shortBlocks[1] && shortBlocks[2]);
  EXPECT_TRUE(midSide);
  EXPECT_GT(deepest_reservoir, 400);  // most of the 511 bytes a frame may borrow
}

// Real streams written by another tool: the MP3 soundtracks of the corpus movies.
TEST(Mp3AgainstMpg123Corpus, StreamBlocksOfCorpusMovies) {
#ifndef TL_HAVE_LIBMPG123
  GTEST_SKIP() << "libmpg123 is not installed";
#else
  const std::filesystem::path dir = std::filesystem::path(TL_CORPUS_DIR) / "ffmpeg";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int movies = 0;
  for (const char* name : {"mp3only_44100hz_5s.swf", "flv1_mp3_550x400_24fps_10s.swf",
                           "mjpeg_mp3_128x96_12fps_60s.swf", "flv1_mp3_160x120_12fps_60s.swf"}) {
    if (!std::filesystem::exists(dir / name)) continue;
    const Bytes mp3 = testsupport::stream_mp3_of_movie(read_file(dir / name));
    ASSERT_GT(mp3.size(), 1000u) << name;
    const OurDecode ours = decode_ours(mp3);
    const auto reference = testsupport::mpg123_decode_all(mp3);
    ASSERT_EQ(ours.pcm.size(), reference.pcm.size()) << name;
    const double snr = snr_db(reference.pcm, ours.pcm);
    std::printf("  %s: %d frames at %d Hz, SNR %.1f dB\n", name, ours.frames, ours.sampleRate, snr);
    EXPECT_GE(snr, kMinSnrDb) << name;
    ++movies;
  }
  if (movies == 0) GTEST_SKIP() << "no MP3 movie in " << dir;
#endif
}

TEST(Mp3Decoder, RefusesFreeFormatAndReportsShortData) {
  Mp3Decoder decoder;
  std::int16_t pcm[Mp3Decoder::kMaxPcmSamples];
  const std::uint8_t FreeFormat[4] = {0xff, 0xfb, 0x00, 0x44};   // MPEG-1 layer III, bit rate 0
  EXPECT_EQ(decoder.decodeFrame(FreeFormat, 4, pcm).status, Mp3Status::FreeFormat);
  const std::uint8_t layer2[4] = {0xff, 0xfd, 0x90, 0x44};
  EXPECT_EQ(decoder.decodeFrame(layer2, 4, pcm).status, Mp3Status::BadHeader);
  const Bytes mp3 = read_file(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / "mpeg1_44k_joint.mp3");
  ASSERT_GT(mp3.size(), 500u);
  const auto cut = decoder.decodeFrame(mp3.data(), 300, pcm);   // a 417-byte frame cut short
  EXPECT_EQ(cut.status, Mp3Status::NeedMoreData);
  EXPECT_EQ(cut.consumed, 0u);
}

// A stream joined in the middle: frames whose reservoir lies before the join play as silence
// of the right length, and decoding goes on from the next self-contained frame.
TEST(Mp3Decoder, FramesMissingTheirReservoirPlayAsSilence) {
  const Bytes mp3 = read_file(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / "mpeg1_44k_vbr.mp3");
  Mp3Decoder decoder;
  std::int16_t pcm[Mp3Decoder::kMaxPcmSamples];
  std::size_t pos = swf::codec::findMp3Frame(mp3.data(), mp3.size());
  int silent = 0, decoded = 0;
  bool joined = false;
  while (pos < mp3.size()) {
    const auto r = decoder.decodeFrame(mp3.data() + pos, mp3.size() - pos, pcm);
    ASSERT_EQ(r.status, Mp3Status::Ok);
    if (!joined && r.facts.mainDataBegin > 0 && decoded > 2) {
      decoder.reset();  // as if the stream started at the next frame
      joined = true;
    } else if (joined && r.facts.reservoirShort) {
      EXPECT_EQ(r.samples, 1152);
      EXPECT_TRUE(std::all_of(pcm, pcm + 2304, [](std::int16_t v) { return v == 0; }));
      ++silent;
    }
    ++decoded;
    pos += r.consumed;
  }
  EXPECT_TRUE(joined);
  EXPECT_GE(silent, 1);
  EXPECT_LE(silent, 2);
}

}  // namespace
