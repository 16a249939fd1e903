// NellymoserDecoder through libavcodec: one context, packet and frame reused; the library's float
// samples become 16-bit ones.
#include "swf/codec/nellymoser_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "swf/codec/av_handles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace swf::codec {

namespace {

class LibraryNellymoser final : public NellymoserDecoder {
 public:
  // A rate of zero or less falls back to 22050 Hz, and the layout is mono; any failed allocation
  // or open returns false, which makes create return nullptr.
  bool open(int sampleRate) {
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_NELLYMOSER);
    if (!decoder) return false;
    context_.reset(avcodec_alloc_context3(decoder));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!context_ || !frame_ || !packet_) return false;
    context_->sample_rate = sampleRate > 0 ? sampleRate : 22050;
    av_channel_layout_default(&context_->ch_layout, 1);
    return avcodec_open2(context_.get(), decoder, nullptr) == 0;
  }

  std::size_t decode(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm,
                     std::size_t maxSamples) override {
    std::size_t appended = 0;
    // One block per packet keeps the padded copy small and fixed.
    for (std::size_t at = 0; at + kBlockBytes <= size && appended < maxSamples; at += kBlockBytes) {
      // Each block is copied into block_ and the padding after it zeroed, since the library
      // expects AV_INPUT_BUFFER_PADDING_SIZE readable bytes past the input; trailing bytes short
      // of a whole block are never sent.
      std::memcpy(block_, data + at, kBlockBytes);
      std::memset(block_ + kBlockBytes, 0, sizeof(block_) - kBlockBytes);
      packet_->data = block_;
      packet_->size = static_cast<int>(kBlockBytes);
      const int sent = avcodec_send_packet(context_.get(), packet_.get());
      // The packet is detached from block_ once sent, so it never refers to the buffer after this
      // call.
      packet_->data = nullptr;
      packet_->size = 0;
      // A send error ends decoding; samples already appended are kept and counted.
      if (sent < 0) break;
      while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
        // Frames in any other sample format add nothing but are still unreferenced below.
        if (frame_->format == AV_SAMPLE_FMT_FLT) {
          const float* s = reinterpret_cast<const float*>(frame_->data[0]);
          // The cap keeps appended at or below maxSamples even mid-frame.
          const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(frame_->nb_samples), maxSamples - appended);
          for (std::size_t i = 0; i < n; ++i) {
            // Float samples near ±1 are scaled to 16 bits, rounded, then clamped, so 1.0 becomes
            // 32767.
            const long v = std::lrint(s[i] * 32768.0f);
            pcm.push_back(static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L)));
          }
          appended += n;
        }
        av_frame_unref(frame_.get());
      }
    }
    return appended;
  }

 private:
  av::Context context_;
  av::Frame frame_;
  av::Packet packet_;
  std::uint8_t block_[kBlockBytes + AV_INPUT_BUFFER_PADDING_SIZE] = {};
};

}  // namespace

std::unique_ptr<NellymoserDecoder> NellymoserDecoder::create(int sampleRate) {
  // Sets the library's log level globally, for every user of it in the process.
  av_log_set_level(AV_LOG_QUIET);
  auto decoder = std::make_unique<LibraryNellymoser>();
  if (!decoder->open(sampleRate)) return nullptr;
  return decoder;
}

std::vector<std::int16_t> decodeNellymoserSound(const std::uint8_t* data, std::size_t size, int sampleRate,
                                                std::size_t maxSamples) {
  std::vector<std::int16_t> pcm;
  auto decoder = NellymoserDecoder::create(sampleRate);
  if (!decoder) return pcm;
  // Reserves no more than the whole blocks present can yield.
  pcm.reserve(std::min(maxSamples, size / NellymoserDecoder::kBlockBytes * NellymoserDecoder::kBlockSamples));
  // The count is not needed here; pcm stays empty when no decoder could be created.
  decoder->decode(data, size, pcm, maxSamples);
  return pcm;
}

}  // namespace swf::codec
