#pragma once
// The program's sound device: waveOut device 0 (another device when device 0 refuses, none when
// there is none) at 44,100 Hz stereo 16-bit, fed through short buffers by a thread of its own.
// The thread sleeps on the device's event and refills each buffer the device hands back;
// destroying the output stops the thread, waits for it, and closes the device.
//
// The buffers hold kBuffers * kBufferFrames (186 ms): the thread can miss several of its turns
// on a busy machine before anything is heard missing. The picture is not late for it: the
// player is told how much is queued and shows what is heard, not what was pulled.
//
// A device that has just started, or restarted after a flush, may break what it is given while
// it gets going (Wine's PulseAudio output drops or delays pieces of its first fifth of a second
// or so, at its start and after a reset): the output gives it kSettleFrames of silence first
// and pulls from its source only after that, so the movie's sound starts whole. The silence
// counts as queued, so the picture waits for it too.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "playback/sound_output.h"

namespace playback {

// The volume the program sets on wave-out device 0, carried over to the program's own outputs.
// On Windows a stream plays at the volume of the device it is on; Wine's waveOutSetVolume takes
// no device number (only an open stream's handle), so each output is given the word itself,
// when it opens and whenever the word changes.
class OutputVolume {
 public:
  // Sets device 0's volume and that of every open output; false when neither took it.
  bool Set(std::uint32_t word);
  void Attach(HWAVEOUT handle);
  void Detach(HWAVEOUT handle);

 private:
  std::mutex mutex_;
  std::optional<std::uint32_t> word_;  // none until the program sets one
  std::vector<HWAVEOUT> open_;
};

class WaveOutput : public SoundOutput {
 public:
  static constexpr std::size_t kBuffers = 8;
  static constexpr std::size_t kBufferFrames = 1024;  // 23 ms each
  static constexpr std::size_t kSettleFrames = 13 * kBufferFrames;  // 0.3 s

  // Opens the device and starts pulling from `source`; nothing when no device plays the format.
  // The output plays at `volume`'s word while it is open.
  static std::unique_ptr<WaveOutput> Open(Source source, std::shared_ptr<OutputVolume> volume);
  ~WaveOutput() override;
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;

  void Flush(const std::function<void()>& change) override;
  std::size_t PendingFrames() const override;
  // The device the output plays on: 0 unless device 0 refused it.
  UINT DeviceNumber() const { return device_; }
  // Times the device had played every buffer before the thread refilled one: a break heard.
  std::uint64_t RanDry() const { return ranDry_; }

 private:
  struct EventCloser {
    void operator()(HANDLE event) const { CloseHandle(event); }
  };
  using Event = std::unique_ptr<void, EventCloser>;
  struct DeviceCloser {
    void operator()(HWAVEOUT device) const { waveOutClose(device); }
  };
  using DeviceHandle = std::unique_ptr<std::remove_pointer_t<HWAVEOUT>, DeviceCloser>;
  // One buffer of samples and its header, prepared with the device for as long as it lives.
  // The device must hold none of them when they go (the output resets it first).
  class Buffer {
   public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    bool Prepare(HWAVEOUT device);
    bool Done() const { return (header_.dwFlags & WHDR_DONE) != 0; }
    std::int16_t* Samples() { return samples_.data(); }
    WAVEHDR* Header() { return &header_; }

   private:
    std::vector<std::int16_t> samples_;
    WAVEHDR header_{};
    HWAVEOUT device_ = nullptr;
  };

  WaveOutput(Event event, DeviceHandle device, UINT number, Source source, std::shared_ptr<OutputVolume> volume);
  void Run();
  void Refill(Buffer& buffer);

  Event event_;
  DeviceHandle handle_;
  UINT device_;
  Source source_;
  std::shared_ptr<OutputVolume> volume_;
  std::array<Buffer, kBuffers> buffers_;
  std::atomic<bool> stopping_{false};
  // Held while the thread pulls and writes a buffer, and while a flush resets the device and
  // makes its change, so that the two never interleave.
  std::mutex refill_;
  std::atomic<std::uint64_t> written_{0};  // frames handed to the device since the last reset
  std::atomic<std::uint64_t> ranDry_{0};
  bool primed_ = false;  // every buffer was handed to the device once since the last reset
  std::size_t silenceDue_ = kSettleFrames;  // frames of silence to give before pulling again
  std::thread thread_;
};

}  // namespace playback
