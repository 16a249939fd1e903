// Decode-and-show of video, per frame: our decoder interface (libavcodec's decode, then the
// picture converted once into premultiplied pixels, with our deblocking off) over libavcodec's
// decoding alone of the same packets, timed in the same run; for Sorenson also with the
// deblocking its pictures ask for, which the baseline does not do. Two streams: a Sorenson H.263 movie of the corpus (its
// VideoFrame tags) and a Screen Video FLV that ffmpeg makes here.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "swf/codec/video_convert.h"
#include "swf/codec/video_deblock.h"
#include "swf/codec/video_decoder.h"
#include "swf/flv/flv_reader.h"
#include "swf/format/movie.h"
#include "swf/format/video_tags.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Clock = std::chrono::steady_clock;
struct Packet {
  std::vector<std::uint8_t> bytes;
  bool key = false;
};
using Packets = std::vector<Packet>;

Packets swfPackets(const std::string& path, swf::codec::VideoCodec& codec) {
  Packets out;
  auto movie = swf::loadMovieFile(path);
  if (!movie) return out;
  for (const swf::Frame& f : movie->frames)
    for (const swf::Tag& t : f.displayTags) {
      if (t.code == swf::tag::DefineVideoStream)
        if (auto r = swf::readDefineVideoStream(movie->payload(t))) codec = static_cast<swf::codec::VideoCodec>(r->codecId);
      if (t.code == swf::tag::VideoFrame)
        if (auto r = swf::readVideoFrame(movie->payload(t)))
          out.push_back({{r->data.begin(), r->data.end()}, swf::codec::isVideoKeyFrame(codec, r->data)});
    }
  return out;
}

Packets flvPackets(const std::string& path, swf::codec::VideoCodec& codec) {
  Packets out;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file(std::istreambuf_iterator<char>(in), {});
  const auto header = swf::flv::readHeader(file);
  if (!header) return out;
  swf::flv::TagReader reader(file, *header);
  while (auto tag = reader.next()) {
    if (tag->type != swf::flv::TagType::Video) continue;
    if (auto v = swf::flv::readVideoData(tag->body)) {
      codec = static_cast<swf::codec::VideoCodec>(v->codecId);
      out.push_back({{v->packet.begin(), v->packet.end()}, v->key()});
    }
  }
  return out;
}

// Each frame's time is the least of the runs': the machine is shared, and a frame that lost
// its time slice in one run shows its true cost in another. Both sides decode the same packets
// in the same order on one thread.
using FrameTimes = std::vector<double>;

void keepFastest(FrameTimes& best, std::size_t frame, Clock::time_point start) {
  best[frame] = std::min(best[frame], std::chrono::duration<double>(Clock::now() - start).count());
}

// `deblocking`: the decoder's level (1 off; 0 as each picture asks, which the corpus movie's do).
void ours(const Packets& packets, swf::codec::VideoCodec codec, int deblocking, FrameTimes& best) {
  auto decoder = swf::codec::VideoDecoder::create(codec);
  swf::codec::setVideoDeblocking(*decoder, deblocking);
  swf::codec::Image picture;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const auto start = Clock::now();
    decoder->decode(packets[i].bytes, packets[i].key, picture);
    keepFastest(best, i, start);
  }
}

// libavcodec's decoding alone, or followed by the plain conversion loop (the per-pixel reference
// the vector path is tested against), to show in the same run what the vector path saves.
enum class Library { DecodeOnly, DecodeAndPlainConvert };

void library(const Packets& packets, swf::codec::VideoCodec codec, Library what, FrameTimes& best) {
  const AVCodecID id = codec == swf::codec::VideoCodec::SorensonH263   ? AV_CODEC_ID_FLV1
                       : codec == swf::codec::VideoCodec::ScreenVideo ? AV_CODEC_ID_FLASHSV
                                                                      : AV_CODEC_ID_FLASHSV2;
  const AVCodec* decoder = avcodec_find_decoder(id);
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  context->thread_count = 1;
  avcodec_open2(context, decoder, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<std::uint8_t> padded;
  swf::codec::Image picture;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Packet& p = packets[i];
    const auto start = Clock::now();
    padded.assign(p.bytes.begin(), p.bytes.end());
    padded.resize(p.bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet->data = padded.data();
    packet->size = static_cast<int>(p.bytes.size());
    packet->flags = p.key ? AV_PKT_FLAG_KEY : 0;
    avcodec_send_packet(context, packet);
    while (avcodec_receive_frame(context, frame) == 0) {
      if (what == Library::DecodeAndPlainConvert && frame->format == AV_PIX_FMT_YUV420P)
        swf::codec::convertYuv420({frame->data[0], frame->data[1], frame->data[2], nullptr, frame->linesize[0],
                                   frame->linesize[1], frame->linesize[2], 0},
                                  frame->width, frame->height, picture, swf::codec::ConvertPath::Plain);
      av_frame_unref(frame);
    }
    keepFastest(best, i, start);
  }
  packet->data = nullptr;
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
}

double total(const FrameTimes& times) {
  double sum = 0;
  for (double t : times) sum += t;
  return sum;
}

void measure(const char* name, const Packets& packets, swf::codec::VideoCodec codec) {
  if (packets.empty()) {
    std::printf("%-14s no packets\n", name);
    return;
  }
  FrameTimes mine(packets.size(), 1e9), deblocked(packets.size(), 1e9), baseline(packets.size(), 1e9),
      plain(packets.size(), 1e9);
  const bool planar = codec == swf::codec::VideoCodec::SorensonH263;
  for (int run = 0; run < 7; ++run) {
    ours(packets, codec, 1, mine);
    if (planar) ours(packets, codec, 0, deblocked);
    library(packets, codec, Library::DecodeOnly, baseline);
    if (planar) library(packets, codec, Library::DecodeAndPlainConvert, plain);
  }
  const double n = static_cast<double>(packets.size());
  std::printf("%-14s %5zu frames  ours %7.1f us/frame  libavcodec %7.1f us/frame  ratio %.2f", name,
              packets.size(), total(mine) / n * 1e6, total(baseline) / n * 1e6, total(mine) / total(baseline));
  if (planar) std::printf("  (reference loop %.2f)", total(plain) / total(baseline));
  std::printf("\n");
  // The baseline decodes only: the filter the pictures ask for is work on top, shown apart.
  if (planar)
    std::printf("%-14s %5s         deblocked as the pictures ask %7.1f us/frame  ratio %.2f\n", "", "",
                total(deblocked) / n * 1e6, total(deblocked) / total(baseline));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string movie =
      argc > 1 ? argv[1] : std::string(TL_CORPUS_DIR) + "/ffmpeg/flv1_mp3_550x400_24fps_10s.swf";
  swf::codec::VideoCodec codec = swf::codec::VideoCodec::SorensonH263;
  const Packets sorenson = swfPackets(movie, codec);
  measure("Sorenson", sorenson, codec);

  const std::filesystem::path flv = std::filesystem::temp_directory_path() / "tl_video_bench_screen.flv";
  for (const char* screen : {"flashsv", "flashsv2"}) {
    const std::string make = std::string("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=550x400:rate=24:duration=10 -c:v ") +
                             screen + " -g 48 '" + flv.string() + "' </dev/null";
    if (std::system(make.c_str()) != 0) {
      std::printf("%-14s ffmpeg could not make the stream\n", screen);
      continue;
    }
    swf::codec::VideoCodec screenCodec = swf::codec::VideoCodec::ScreenVideo;
    const Packets packets = flvPackets(flv.string(), screenCodec);
    measure(screen, packets, screenCodec);
  }
  std::filesystem::remove(flv);
  return 0;
}
