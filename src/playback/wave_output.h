#pragma once
// The program's sound device: waveOut device 0 (another device when device 0 refuses, none when
// there is none) at 44,100 Hz stereo 16-bit, fed through a few short buffers by a thread of its
// own. The thread sleeps on the device's event and refills each buffer the device hands back;
// destroying the output stops the thread, waits for it, and closes the device.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cstdint>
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
  static constexpr std::size_t kBuffers = 4;
  static constexpr std::size_t kBufferFrames = 1024;  // 23 ms each

  // Opens the device and starts pulling from `source`; nothing when no device plays the format.
  // The output plays at `volume`'s word while it is open.
  static std::unique_ptr<WaveOutput> Open(Source source, std::shared_ptr<OutputVolume> volume);
  ~WaveOutput() override;
  WaveOutput(const WaveOutput&) = delete;
  WaveOutput& operator=(const WaveOutput&) = delete;

  void Flush() override;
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
  std::atomic<bool> flushWanted_{false};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> ranDry_{0};
  bool primed_ = false;  // every buffer was handed to the device once  // frames handed to the device since the last reset
  std::thread thread_;
};

}  // namespace playback
