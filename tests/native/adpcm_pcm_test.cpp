// SWF ADPCM (2 to 5 bits, mono and stereo, across packets) against our own encoder, and
// uncompressed PCM; the codecs we do not decode are named with their reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "../support/adpcm_encoder.h"
#include "swf/codec/adpcm.h"
#include "swf/codec/pcm.h"
#include "swf/codec/sound_format.h"

namespace {

using namespace swf::codec;

// Two tones, a different one per channel, at half of full scale.
std::vector<std::int16_t> tones(std::size_t frames, int channels) {
  std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < channels; ++ch)
      s[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)] =
          static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * (440.0 + 330 * ch) * double(f) / 22050));
  return s;
}

double snr_db(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& test) {
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    signal += double(reference[i]) * reference[i];
    noise += (double(test[i]) - reference[i]) * (double(test[i]) - reference[i]);
  }
  return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

struct AdpcmCase {
  int bits;
  int channels;
  double min_snr_db;  // of the decoded tones against the source tones
};

class AdpcmRoundTrip : public ::testing::TestWithParam<AdpcmCase> {};

// 5000 frames: a full 4096-frame packet and a short last one.
TEST_P(AdpcmRoundTrip, DecodesWhatTheEncoderReconstructed) {
  const AdpcmCase c = GetParam();
  const std::vector<std::int16_t> source = tones(5000, c.channels);
  const auto encoded = testsupport::encode_swf_adpcm(source, c.channels, c.bits);
  std::vector<std::int16_t> decoded(adpcmFrameCapacity(encoded.bytes.size(), c.channels) * 2);
  ASSERT_GE(decoded.size(), source.size());
  const AdpcmResult r = decodeAdpcm(encoded.bytes.data(), encoded.bytes.size(), c.channels, decoded.data(), 5000);
  EXPECT_EQ(r.status, AdpcmStatus::Ok);
  EXPECT_EQ(r.bitsPerCode, c.bits);
  ASSERT_EQ(r.frames, 5000u);
  decoded.resize(source.size());
  EXPECT_EQ(decoded, encoded.reconstruction);  // the format is exact given the codes
  const double snr = snr_db(source, decoded);
  std::printf("  %d-bit %s: SNR %.1f dB against the source\n", c.bits, c.channels == 2 ? "stereo" : "mono", snr);
  EXPECT_GE(snr, c.min_snr_db);
  // The frame limit (the sample count of the sound) holds inside a packet.
  std::vector<std::int16_t> part(source.size());
  EXPECT_EQ(decodeAdpcm(encoded.bytes.data(), encoded.bytes.size(), c.channels, part.data(), 4500).frames, 4500u);
}

INSTANTIATE_TEST_SUITE_P(AllCodeSizes, AdpcmRoundTrip,
                         ::testing::Values(AdpcmCase{2, 1, 18}, AdpcmCase{3, 1, 22}, AdpcmCase{4, 1, 26},
                                           AdpcmCase{5, 1, 32}, AdpcmCase{2, 2, 18}, AdpcmCase{3, 2, 22},
                                           AdpcmCase{4, 2, 26}, AdpcmCase{5, 2, 32}),
                         [](const auto& info) {
                           return std::to_string(info.param.bits) + "bit_" +
                                  (info.param.channels == 2 ? "stereo" : "mono");
                         });

TEST(Adpcm, CutDataGivesWhatItHoldsAndSaysWhenAHeaderIsCut) {
  const auto encoded = testsupport::encode_swf_adpcm(tones(5000, 2), 2, 4);
  std::vector<std::int16_t> out(20000);
  // Cut inside the codes of the first packet: every whole frame before the cut comes out.
  AdpcmResult r = decodeAdpcm(encoded.bytes.data(), 1000, 2, out.data(), 5000);
  EXPECT_EQ(r.status, AdpcmStatus::Ok);
  EXPECT_EQ(r.frames, (1000 * 8 - 2 - 44) / 8 + 1);
  // Cut inside the second packet's header (4096 frames take 2 + 44 + 4095 * 8 bits).
  const std::size_t second_header_byte = (2 + 44 + 4095 * 8) / 8 + 2;
  r = decodeAdpcm(encoded.bytes.data(), second_header_byte, 2, out.data(), 5000);
  EXPECT_EQ(r.status, AdpcmStatus::Truncated);
  EXPECT_EQ(r.frames, 4096u);
  EXPECT_EQ(decodeAdpcm(encoded.bytes.data(), encoded.bytes.size(), 3, out.data(), 5000).status,
            AdpcmStatus::BadChannels);
}

TEST(Pcm, EightBitIsUnsignedSixteenBitLittleEndian) {
  const std::uint8_t eight[] = {0, 128, 255, 64};
  std::int16_t out[8] = {};
  ASSERT_EQ(decodePcm(eight, 4, 1, false, out, 8), 4u);
  EXPECT_EQ(out[0], -32768);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 32512);
  EXPECT_EQ(out[3], -16384);
  const std::uint8_t sixteen[] = {0x34, 0x12, 0x00, 0x80, 0xff, 0x7f};  // stereo, plus half a frame
  ASSERT_EQ(decodePcm(sixteen, 6, 2, true, out, 8), 1u);
  EXPECT_EQ(out[0], 0x1234);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(decodePcm(sixteen, 6, 1, true, out, 2), 2u);   // the frame limit holds
}

TEST(SoundFormat, UndecodedCodecsAreNamedWithTheirReason) {
  for (unsigned format : {11u, 9u}) {
    const SoundCodec codec = soundCodecFromFormat(format);
    EXPECT_FALSE(soundCodecDecodable(codec)) << format;
    EXPECT_NE(silenceReason(codec).find("silence"), std::string::npos) << format;
  }
  EXPECT_NE(silenceReason(soundCodecFromFormat(11)).find("Speex"), std::string::npos);
  // Nellymoser (4, 5, 6) decodes too; its 16 and 8 kHz formats keep their own rates.
  for (unsigned format : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
    EXPECT_TRUE(soundCodecDecodable(soundCodecFromFormat(format))) << format;
  }
  EXPECT_EQ(soundCodecRateHz(soundCodecFromFormat(4), 0), 16000);
  EXPECT_EQ(soundCodecRateHz(soundCodecFromFormat(5), 3), 8000);
  EXPECT_EQ(soundCodecRateHz(soundCodecFromFormat(6), 1), 11025);
  EXPECT_EQ(soundRateHz(0), 5512.5);
  EXPECT_EQ(soundRateHz(3), 44100);
}

}  // namespace
