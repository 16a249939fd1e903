// VideoDecoder through libavcodec: one codec context per stream, one packet and one frame reused
// for every picture, and the packet's bytes copied into a padded buffer that only grows (the
// library reads a little past a packet's end). Pictures are converted block by block where they
// changed.
#include "swf/codec/video_decoder.h"

#include <cstring>
#include <vector>

#include "swf/codec/video_convert_changes.h"
#include "swf/codec/video_deblock.h"

#include "swf/codec/av_handles.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace swf::codec {

namespace {

AVCodecID libraryCodec(VideoCodec codec) {
  switch (codec) {
    case VideoCodec::SorensonH263: return AV_CODEC_ID_FLV1;
    case VideoCodec::ScreenVideo: return AV_CODEC_ID_FLASHSV;
    case VideoCodec::ScreenVideo2: return AV_CODEC_ID_FLASHSV2;
    case VideoCodec::Vp6: return AV_CODEC_ID_VP6F;
    case VideoCodec::Vp6Alpha: return AV_CODEC_ID_VP6A;
  }
  return AV_CODEC_ID_NONE;
}

class LibraryVideoDecoder final : public VideoDecoder {
 public:
  LibraryVideoDecoder(VideoCodec codec, Vp6CropByte cropByte, const VideoLimits& limits)
      : codec_(codec), cropByte_(cropByte), limits_(limits) {}

  bool open() {
    const AVCodec* decoder = avcodec_find_decoder(libraryCodec(codec_));
    if (!decoder) return false;
    context_.reset(avcodec_alloc_context3(decoder));
    frame_.reset(av_frame_alloc());
    previous_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!context_ || !frame_ || !previous_ || !packet_) return false;
    context_->thread_count = 1;
    if (isVp6()) {
      // The crop byte reaches the decoder as its one byte of codec data, changed per packet.
      context_->extradata = static_cast<std::uint8_t*>(av_mallocz(1 + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!context_->extradata) return false;
      context_->extradata_size = 1;
    }
    return avcodec_open2(context_.get(), decoder, nullptr) == 0;
  }

  VideoStatus decode(std::span<const std::uint8_t> packet, bool keyFrame, Image& picture) override {
    if (isVp6() && cropByte_ == Vp6CropByte::Leading) {
      if (packet.empty()) return VideoStatus::Corrupt;
      context_->extradata[0] = packet[0];
      packet = packet.subspan(1);
    }
    if (packet.empty()) return VideoStatus::NoPicture;
    if (packet.size() > 64u << 20) return VideoStatus::TooLarge;
    deblockStrength_ = 0;
    if (codec_ == VideoCodec::SorensonH263 && deblockLevel_ != 1)
      if (const auto header = readSorensonPictureHeader(packet))
        deblockStrength_ = sorensonDeblockStrength(deblockLevel_, *header);
    if (padded_.size() < packet.size() + AV_INPUT_BUFFER_PADDING_SIZE)
      padded_.resize(packet.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(padded_.data(), packet.data(), packet.size());
    std::memset(padded_.data() + packet.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(packet.size());
    packet_->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0 && sent != AVERROR(EAGAIN)) return VideoStatus::Corrupt;
    VideoStatus status = VideoStatus::NoPicture;
    // These codecs give at most one picture per packet; drain whatever is ready.
    while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
      status = convert(picture);
      av_frame_unref(frame_.get());
    }
    return status;
  }

  void reset() override { avcodec_flush_buffers(context_.get()); }
  void setDeblocking(int level) { deblockLevel_ = level; }
  VideoCodec codec() const override { return codec_; }

 private:
  bool isVp6() const { return codec_ == VideoCodec::Vp6 || codec_ == VideoCodec::Vp6Alpha; }

  VideoStatus convert(Image& picture) {
    const AVFrame& f = *frame_;
    if (f.width <= 0 || f.height <= 0) return VideoStatus::Corrupt;
    if (f.width > limits_.maxSide || f.height > limits_.maxSide ||
        static_cast<std::uint64_t>(f.width) * static_cast<std::uint64_t>(f.height) > limits_.maxPixels)
      return VideoStatus::TooLarge;
    switch (f.format) {
      case AV_PIX_FMT_YUV420P:
      case AV_PIX_FMT_YUVJ420P:
      case AV_PIX_FMT_YUVA420P: {
        YuvPlanes planes{f.data[0], f.data[1], f.data[2], nullptr, f.linesize[0], f.linesize[1], f.linesize[2], 0};
        if (f.format == AV_PIX_FMT_YUVA420P) {
          planes.a = f.data[3];
          planes.aStride = f.linesize[3];
        }
        if (deblockStrength_ > 0) {
          // The decoder predicts the next picture from this one as it is: filter a copy.
          converter_.convertYuv420(deblocked(planes, f.width, f.height), nullptr, f.width, f.height, picture);
          return VideoStatus::Ok;
        }
        // The last frame stays referenced until the next one is converted, so the converter can
        // compare with it; the library keeps a buffer in its pool for it.
        const AVFrame& before = *previous_;
        const bool hasBefore = before.width == f.width && before.height == f.height && before.format == f.format;
        const YuvPlanes previous{before.data[0], before.data[1], before.data[2], hasBefore ? before.data[3] : nullptr,
                                 before.linesize[0], before.linesize[1], before.linesize[2], before.linesize[3]};
        converter_.convertYuv420(planes, hasBefore ? &previous : nullptr, f.width, f.height, picture);
        av_frame_unref(previous_.get());
        if (av_frame_ref(previous_.get(), frame_.get()) < 0) av_frame_unref(previous_.get());
        return VideoStatus::Ok;
      }
      case AV_PIX_FMT_BGR24:
        converter_.convertBgr24(f.data[0], f.linesize[0], f.width, f.height, picture);
        return VideoStatus::Ok;
      default:
        return VideoStatus::Corrupt;
    }
  }

  // The picture's planes copied into buffers kept from frame to frame, and filtered there.
  YuvPlanes deblocked(const YuvPlanes& p, int width, int height) {
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const auto copy = [](std::vector<std::uint8_t>& into, const std::uint8_t* from, int stride, int w, int h) {
      into.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int row = 0; row < h; ++row)
        std::memcpy(into.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w),
                    from + static_cast<std::ptrdiff_t>(row) * stride, static_cast<std::size_t>(w));
    };
    copy(deblockY_, p.y, p.yStride, width, height);
    copy(deblockU_, p.u, p.uStride, chromaWidth, chromaHeight);
    copy(deblockV_, p.v, p.vStride, chromaWidth, chromaHeight);
    deblockPlane({deblockY_.data(), width, width, height}, deblockStrength_);
    deblockPlane({deblockU_.data(), chromaWidth, chromaWidth, chromaHeight}, deblockStrength_);
    deblockPlane({deblockV_.data(), chromaWidth, chromaWidth, chromaHeight}, deblockStrength_);
    return {deblockY_.data(), deblockU_.data(), deblockV_.data(), p.a, width, chromaWidth, chromaWidth, p.aStride};
  }

  VideoCodec codec_;
  Vp6CropByte cropByte_;
  int deblockLevel_ = 1;
  int deblockStrength_ = 0;  // for the packet being decoded
  std::vector<std::uint8_t> deblockY_, deblockU_, deblockV_;
  VideoLimits limits_;
  av::Context context_;
  av::Frame frame_;
  av::Frame previous_;  // the last picture converted
  av::Packet packet_;
  std::vector<std::uint8_t> padded_;
  VideoPictureConverter converter_;
};

}  // namespace

void setVideoDeblocking(VideoDecoder& decoder, int level) {
  if (auto* library = dynamic_cast<LibraryVideoDecoder*>(&decoder)) library->setDeblocking(level);
}

std::unique_ptr<VideoDecoder> VideoDecoder::create(VideoCodec codec, Vp6CropByte cropByte, const VideoLimits& limits) {
  if (!isKnownVideoCodec(static_cast<unsigned>(codec))) return nullptr;
  // A broken stream is the movie's problem, not the console's.
  av_log_set_level(AV_LOG_QUIET);
  auto decoder = std::make_unique<LibraryVideoDecoder>(codec, cropByte, limits);
  if (!decoder->open()) return nullptr;
  return decoder;
}

}  // namespace swf::codec
