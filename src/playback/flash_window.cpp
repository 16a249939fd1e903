#include "playback/flash_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "base/guard.h"
#include "base/text.h"
#include "controls/stage_geometry.h"
#include "playback/movie_download.h"
#include "ui/gdi.h"

namespace playback {

namespace {

constexpr wchar_t kWindowClass[] = L"TLFlashWindow";
constexpr UINT kReadyStateMessage = WM_APP + 1;
constexpr UINT kDownloadDoneMessage = WM_APP + 2;
constexpr UINT_PTR kFrameTimerId = 1;

// Headers may say 0 fps or something no screen shows; the clock keeps to a sane range.
constexpr double kMinFrameRate = 1;
constexpr double kMaxFrameRate = 120;
// Zooming is relative and may be repeated without end; past these the view is all stage or
// the stage a dot, and further steps would only push the numbers toward overflow.
constexpr double kMinZoom = 1.0 / 64;
constexpr double kMaxZoom = 64;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

UINT FrameIntervalMs(double framesPerSecond) {
  double rate = std::clamp(framesPerSecond, kMinFrameRate, kMaxFrameRate);
  return static_cast<UINT>(std::lround(1000.0 / rate));
}

COLORREF ToColorRef(std::uint32_t rrggbb) {
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// A stage edge in view pixels; a zoomed stage may reach far beyond the view, so it is clamped
// just outside it before it becomes an int.
LONG ToPixel(double v, int extent) {
  return static_cast<LONG>(std::lround(std::clamp(v, -1.0, extent + 1.0)));
}

std::optional<std::uint32_t> ParseHexColor(std::string text) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

FlashWindow::FlashWindow(ui::Control* parent) : FlashControl(parent) {
  CreateWindowed(kWindowClass, WS_CLIPCHILDREN, 0);
}

FlashWindow::~FlashWindow() {
  CancelDownload();
  StopClock();
}

void FlashWindow::SetMovie(const std::string& movie) {
  movieText_ = movie;
  CancelDownload();
  Unload();
  zoom_ = 1.0;
  playWhenLoaded_ = true;
  Invalidate();
  if (movie.empty()) {
    SetReadyState(0);
    return;
  }
  SetReadyState(1);
  if (Contains(movie, "://")) {
    download_ = MovieDownload::Start(movie, hwnd_, kDownloadDoneMessage, ++downloadTicket_);
    return;
  }
  // A movie that cannot be loaded for any reason, memory running out included, fails the way
  // a bad file does.
  const bool installed = RunGuarded([&] {
    auto result = swf::loadMovieFile(movie);
    if (result) Install(std::move(result).value());
  });
  if (!installed) Unload();
  if (!loaded_) SetReadyState(0);
}

void FlashWindow::Unload() {
  StopClock();
  loaded_.reset();
}

void FlashWindow::Install(swf::Movie movie) {
  swf::Timeline timeline = movie.makeTimeline();
  timeline.setLoop(loop_);
  if (!playWhenLoaded_) timeline.stop();
  loaded_.emplace(Loaded{std::move(movie), std::move(timeline)});
  StartClock();
  SetReadyState(4);
  Invalidate();
}

void FlashWindow::CancelDownload() {
  if (download_) download_->Cancel();
  download_.reset();
}

void FlashWindow::DownloadFinished(WPARAM ticket) {
  if (!download_ || ticket != downloadTicket_) return;  // a superseded worker's late word
  std::optional<swf::Movie> movie = download_->TakeMovie();
  download_.reset();
  const bool installed = RunGuarded([&] {
    if (movie) Install(std::move(*movie));
  });
  if (!installed) Unload();
  if (!loaded_) SetReadyState(0);
}

void FlashWindow::SetReadyState(int state) {
  if (state == readyState_) return;
  readyState_ = state;
  queuedReadyStates_.push_back(state);
  if (!readyStatePosted_ && hwnd_) readyStatePosted_ = PostMessageW(hwnd_, kReadyStateMessage, 0, 0);
}

void FlashWindow::RaiseQueuedReadyStates() {
  readyStatePosted_ = false;
  // The handler may write a new movie, which queues more states; they are raised here too,
  // one after the other, never nested.
  while (!queuedReadyStates_.empty()) {
    int state = queuedReadyStates_.front();
    queuedReadyStates_.pop_front();
    if (OnReadyStateChange) OnReadyStateChange(state);
  }
}

int FlashWindow::TotalFrames() const {
  if (loaded_) return static_cast<int>(std::min<std::uint32_t>(loaded_->movie.totalFrames(), INT_MAX));
  if (download_) return 0;
  throw FlashError("no movie is loaded");
}

int FlashWindow::CurrentFrame() const {
  return loaded_ ? static_cast<int>(loaded_->timeline.currentFrame()) : 0;
}

bool FlashWindow::IsPlaying() const { return loaded_ && loaded_->timeline.isPlaying(); }

void FlashWindow::Play() {
  if (loaded_) loaded_->timeline.play();
  else playWhenLoaded_ = true;
}

void FlashWindow::Stop() {
  if (loaded_) loaded_->timeline.stop();
  else playWhenLoaded_ = false;
}

void FlashWindow::Forward() {
  if (!loaded_) return;
  loaded_->timeline.forward();
  Invalidate();
}

void FlashWindow::Rewind() {
  if (!loaded_) return;
  loaded_->timeline.rewind();
  Invalidate();
}

void FlashWindow::GotoFrame(int frame) {
  if (!loaded_) return;
  loaded_->timeline.gotoFrame(static_cast<std::uint32_t>(std::max(frame, 0)));
  Invalidate();
}

void FlashWindow::ClockTick() {
  if (!loaded_) return;
  std::uint32_t before = loaded_->timeline.currentFrame();
  loaded_->timeline.tick();
  if (loaded_->timeline.currentFrame() != before) Invalidate();
}

void FlashWindow::StartClock() {
  if (hwnd_ && loaded_) SetTimer(hwnd_, kFrameTimerId, FrameIntervalMs(loaded_->movie.header.frameRate), nullptr);
}

void FlashWindow::StopClock() {
  if (hwnd_) KillTimer(hwnd_, kFrameTimerId);
}

void FlashWindow::Zoom(int percent) {
  zoom_ = std::clamp(ZoomFactorAfter(zoom_, percent), kMinZoom, kMaxZoom);
  Invalidate();
}

void FlashWindow::SetLoop(bool loop) {
  loop_ = loop;
  if (loaded_) loaded_->timeline.setLoop(loop);
}

void FlashWindow::SetScaleMode(int mode) {
  scaleMode_ = mode;
  Invalidate();
}

void FlashWindow::SetBGColor(const std::string& color) {
  if (std::optional<std::uint32_t> value = ParseHexColor(color)) SetBackgroundColor(*value);
}

void FlashWindow::SetBackgroundColor(std::uint32_t rrggbb) {
  writtenBackground_ = rrggbb & 0xFFFFFF;
  Invalidate();
}

std::uint32_t FlashWindow::BackgroundColor() const { return loaded_ ? StageColor() : ViewColor(); }

std::uint32_t FlashWindow::ViewColor() const { return writtenBackground_.value_or(kBlack); }

std::uint32_t FlashWindow::StageColor() const {
  if (writtenBackground_) return *writtenBackground_;
  if (loaded_ && loaded_->movie.background) return loaded_->movie.background->rrggbb();
  return kWhite;
}

void FlashWindow::DoVerbShow() {
  SetVisible(true);
  UpdateWindowPosition();
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOWNA);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void FlashWindow::PaintBackground(HDC dc, const RECT& client) { ui::FillSolid(dc, client, ToColorRef(ViewColor())); }

void FlashWindow::Paint(HDC dc) {
  if (!loaded_) return;
  RECT client = ClientRect();
  const swf::Rect& frame = loaded_->movie.header.frameRect;
  auto layout = ComputeStageLayout(TwipsRect{frame.xmin, frame.xmax, frame.ymin, frame.ymax}, client.right,
                                   client.bottom, scaleMode_ == 2 ? ::ScaleMode::ExactFit : ::ScaleMode::ShowAll,
                                   zoom_);
  if (!layout) return;
  RECT stage{ToPixel(layout->left, client.right), ToPixel(layout->top, client.bottom),
             ToPixel(layout->right, client.right), ToPixel(layout->bottom, client.bottom)};
  ui::FillSolid(dc, stage, ToColorRef(StageColor()));
}

LRESULT FlashWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp != kFrameTimerId) break;
      ClockTick();
      return 0;
    case kReadyStateMessage: RaiseQueuedReadyStates(); return 0;
    case kDownloadDoneMessage: DownloadFinished(wp); return 0;
    default: break;
  }
  return FlashControl::WndProc(msg, wp, lp);
}

}  // namespace playback
