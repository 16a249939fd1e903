#include "playback/wave_output.h"

#include <algorithm>
#include <utility>

#include "base/guard.h"

namespace playback {

namespace {

constexpr WORD kChannels = 2;
constexpr WORD kBytesPerFrame = kChannels * sizeof(std::int16_t);
// The thread wakes at least this often to see whether it is asked to stop.
constexpr DWORD kWakeMs = 50;

WAVEFORMATEX StereoSixteenBit() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = kSoundRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = kBytesPerFrame;
  format.nAvgBytesPerSec = kSoundRate * kBytesPerFrame;
  return format;
}

}  // namespace

bool OutputVolume::Set(std::uint32_t word) {
  std::lock_guard lock(mutex_);
  word_ = word;
  bool taken = waveOutSetVolume(reinterpret_cast<HWAVEOUT>(0), word) == MMSYSERR_NOERROR;
  for (HWAVEOUT handle : open_) taken = waveOutSetVolume(handle, word) == MMSYSERR_NOERROR || taken;
  return taken;
}

void OutputVolume::Attach(HWAVEOUT handle) {
  std::lock_guard lock(mutex_);
  open_.push_back(handle);
  if (word_) waveOutSetVolume(handle, *word_);
}

void OutputVolume::Detach(HWAVEOUT handle) {
  std::lock_guard lock(mutex_);
  open_.erase(std::remove(open_.begin(), open_.end(), handle), open_.end());
}

WaveOutput::Buffer::~Buffer() {
  if (device_) waveOutUnprepareHeader(device_, &header_, sizeof header_);
}

bool WaveOutput::Buffer::Prepare(HWAVEOUT device) {
  samples_.assign(kBufferFrames * kChannels, 0);
  header_ = WAVEHDR{};
  header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
  header_.dwBufferLength = static_cast<DWORD>(kBufferFrames * kBytesPerFrame);
  if (waveOutPrepareHeader(device, &header_, sizeof header_) != MMSYSERR_NOERROR) return false;
  device_ = device;
  header_.dwFlags |= WHDR_DONE;  // free for the first fill
  return true;
}

std::unique_ptr<WaveOutput> WaveOutput::Open(Source source, std::shared_ptr<OutputVolume> volume) {
  Event event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!event) return nullptr;
  const WAVEFORMATEX format = StereoSixteenBit();
  const auto callback = reinterpret_cast<DWORD_PTR>(event.get());
  // Device 0 is the one whose volume the volume bar sets; the system's choice is the fallback
  // when device 0 does not take the format.
  HWAVEOUT handle = nullptr;
  UINT number = 0;
  if (waveOutOpen(&handle, 0, &format, callback, 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    handle = nullptr;
    number = WAVE_MAPPER;
    if (waveOutOpen(&handle, WAVE_MAPPER, &format, callback, 0, CALLBACK_EVENT) != MMSYSERR_NOERROR)
      return nullptr;
  }
  DeviceHandle device(handle);
  std::unique_ptr<WaveOutput> output(
      new WaveOutput(std::move(event), std::move(device), number, std::move(source), std::move(volume)));
  for (Buffer& buffer : output->buffers_)
    if (!buffer.Prepare(output->handle_.get())) return nullptr;
  if (output->volume_) output->volume_->Attach(output->handle_.get());
  output->thread_ = std::thread([raw = output.get()] { RunGuarded([raw] { raw->Run(); }); });
  return output;
}

WaveOutput::WaveOutput(Event event, DeviceHandle device, UINT number, Source source,
                       std::shared_ptr<OutputVolume> volume)
    : event_(std::move(event)),
      handle_(std::move(device)),
      device_(number),
      source_(std::move(source)),
      volume_(std::move(volume)) {}

WaveOutput::~WaveOutput() {
  stopping_ = true;
  if (thread_.joinable()) {
    SetEvent(event_.get());
    thread_.join();
  }
  if (volume_) volume_->Detach(handle_.get());
  waveOutReset(handle_.get());  // every buffer comes back before it is unprepared
}

void WaveOutput::Flush(const std::function<void()>& change) {
  {
    std::lock_guard lock(refill_);
    change();
    waveOutReset(handle_.get());  // hands every buffer back and starts the position at 0
    written_ = 0;
    primed_ = false;
    silenceDue_ = kSettleFrames;
  }
  SetEvent(event_.get());  // the thread refills at once
}

std::size_t WaveOutput::PendingFrames() const {
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  if (waveOutGetPosition(handle_.get(), &time, sizeof time) != MMSYSERR_NOERROR) return 0;
  std::uint64_t played = time.wType == TIME_SAMPLES ? time.u.sample
                         : time.wType == TIME_BYTES ? time.u.cb / kBytesPerFrame
                                                    : 0;
  const std::uint64_t written = written_;
  return static_cast<std::size_t>(written > played ? written - played : 0);
}

void WaveOutput::Refill(Buffer& buffer) {
  if (silenceDue_ > 0) {
    std::fill_n(buffer.Samples(), kBufferFrames * kChannels, std::int16_t{0});
    silenceDue_ -= std::min(silenceDue_, kBufferFrames);
  } else if (!RunGuarded([&] { source_(buffer.Samples(), kBufferFrames); })) {
    // A source that fails plays silence for that buffer; the next one tries again.
    std::fill_n(buffer.Samples(), kBufferFrames * kChannels, std::int16_t{0});
  }
  if (waveOutWrite(handle_.get(), buffer.Header(), sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
    written_ += kBufferFrames;
}

void WaveOutput::Run() {
  // A late refill is heard as a break in the sound; the picture can wait, the sound cannot.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  while (!stopping_) {
    {
      std::lock_guard lock(refill_);
      if (primed_ && std::all_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.Done(); })) ++ranDry_;
      primed_ = true;
      for (Buffer& buffer : buffers_)
        if (buffer.Done() && !stopping_) Refill(buffer);
    }
    WaitForSingleObject(event_.get(), kWakeMs);
  }
}

}  // namespace playback
