// An FLV file's audio tags decoded into one sound as they arrive, in the format of its first
// audio tag (tags of another format are left out).
#include <algorithm>

#include "swf/codec/adpcm.h"
#include "swf/codec/mp3_stream.h"
#include "swf/codec/nellymoser_decoder.h"
#include "swf/codec/pcm.h"
#include "swf/codec/sound_format.h"
#include "swf/player/video_net_stream.h"

namespace swf {

// Made on the first fed tag. That tag's flags fix the format and stereo setting that every later
// tag must match, and the MP3 and Nellymoser decoders keep their state from one tag to the next.
struct FlvAudioDecoder::Codecs {
  flv::AudioData first;
  codec::SoundCodec format = codec::SoundCodec::Unknown;
  codec::Mp3Stream mp3;
  std::unique_ptr<codec::NellymoserDecoder> nellymoser;
};

// The limit is rounded down to an even count, so 7 becomes 6 and a stereo cap holds whole frames.
FlvAudioDecoder::FlvAudioDecoder(std::size_t maxSamples) : maxSamples_(maxSamples - maxSamples % 2) {}
FlvAudioDecoder::~FlvAudioDecoder() = default;

const sound::DecodedSound* FlvAudioDecoder::sound() const {
  // Null until a frame is decoded, for good once the first tag's format proved undecodable, and
  // after take() has handed the samples over.
  return !foreign_ && out_ && out_->frames() > 0 ? out_.get() : nullptr;
}

std::shared_ptr<sound::DecodedSound> FlvAudioDecoder::take() {
  if (!sound()) return nullptr;
  // Leaves out_ null, so later feed() calls return at once and sound() stays null.
  return std::exchange(out_, nullptr);
}

void FlvAudioDecoder::feed(const flv::AudioData& a, std::uint32_t timeMs) {
  if (foreign_ || !out_) return;
  // Only the first tag decides the format; when it is not decodable, every later tag is ignored as
  // well.
  if (!started_) {
    started_ = true;
    codecs_ = std::make_unique<Codecs>();
    codecs_->format = codec::soundCodecFromFormat(a.format);
    if (!codec::soundCodecDecodable(codecs_->format)) {
      foreign_ = true;
      return;
    }
    codecs_->first = a;
    startMs_ = timeMs;
    const bool nelly = codec::isNellymoser(codecs_->format);
    // Nellymoser output is mono whatever the tag says; the other formats follow the stereo flag.
    out_->channels = nelly ? 1 : (a.stereo ? 2 : 1);
    out_->sampleRate = codec::soundCodecRateHz(codecs_->format, a.rateField);
    if (nelly) codecs_->nellymoser = codec::NellymoserDecoder::create(static_cast<int>(out_->sampleRate));
  }
  Codecs& c = *codecs_;
  // A tag whose format or stereo flag differs from the first is skipped, so the samples stay in
  // one layout.
  if (a.format != c.first.format || a.stereo != c.first.stereo) return;
  std::vector<std::int16_t>& pcm = out_->samples;
  if (pcm.size() >= maxSamples_) return;
  const std::size_t room = maxSamples_ - pcm.size();
  const int channels = out_->channels;
  const std::size_t at = pcm.size();
  switch (c.format) {
    case codec::SoundCodec::Mp3:
      // The MP3 stream appends without the room limit; the trim after the switch cuts the samples
      // back to maxSamples_.
      c.mp3.feed(a.data.data(), a.data.size(), pcm);
      // Its frames say what they are, whatever the tag's flags claim.
      if (c.mp3.sampleRate() && at == 0) {
        out_->sampleRate = c.mp3.sampleRate();
        out_->channels = c.mp3.channels();
      }
      break;
    case codec::SoundCodec::Adpcm: {
      // Grows to at most the frames this block can hold and room allows (room 10 in stereo gives 5
      // frames), then shrinks to what was decoded.
      const std::size_t frames = std::min(codec::adpcmFrameCapacity(a.data.size(), channels), room / channels);
      pcm.resize(at + frames * channels);
      const auto r = codec::decodeAdpcm(a.data.data(), a.data.size(), channels, pcm.data() + at, frames);
      pcm.resize(at + r.frames * channels);
      break;
    }
    case codec::SoundCodec::PcmNativeEndian:
    case codec::SoundCodec::PcmLittleEndian: {
      // A frame is channels times 1 or 2 bytes, so 1000 bytes of 16-bit stereo give 250 frames,
      // then capped by room/channels.
      const std::size_t frames = std::min(a.data.size() / (channels * (a.sixteenBit ? 2 : 1)), room / channels);
      pcm.resize(at + frames * channels);
      pcm.resize(at + codec::decodePcm(a.data.data(), a.data.size(), channels, a.sixteenBit, pcm.data() + at, frames) * channels);
      break;
    }
    default:
      if (c.nellymoser) c.nellymoser->decode(a.data.data(), a.data.size(), pcm, room);
      break;
  }
  if (pcm.size() > maxSamples_) pcm.resize(maxSamples_);
  // Whole frames only, so that a reader never sees half of one.
  pcm.resize(pcm.size() - pcm.size() % static_cast<std::size_t>(std::max(out_->channels, 1)));
}

// Reads the whole file once and feeds only its audio tags. startMs is 0 when no decodable tag
// started the decoder.
std::shared_ptr<const sound::DecodedSound> decodeFlvAudio(std::span<const std::uint8_t> file, std::uint32_t& startMs,
                                                          std::size_t maxSamples) {
  const auto header = flv::readHeader(file);
  // Without a readable FLV header, startMs is left as the caller had it.
  if (!header) return nullptr;
  flv::TagReader reader(file, *header);
  FlvAudioDecoder decoder(maxSamples);
  while (auto tag = reader.next()) {
    if (tag->type != flv::TagType::Audio) continue;
    if (const auto a = flv::readAudioData(tag->body)) decoder.feed(*a, tag->timeMs);
  }
  startMs = decoder.startMs();
  // Null when no frame was decoded.
  return decoder.take();
}

}  // namespace swf
