#include "playback/flash_window.h"

#include <windowsx.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "base/guard.h"
#include "base/text.h"
#include "controls/stage_geometry.h"
#include "playback/gdi_glyph_outlines.h"
#include "playback/local_zone.h"
#include "playback/movie_download.h"
#include "ui/gdi.h"

namespace playback {

namespace {

constexpr wchar_t kWindowClass[] = L"TLFlashWindow";
constexpr UINT kReadyStateMessage = WM_APP + 1;
constexpr UINT kDownloadDoneMessage = WM_APP + 2;
constexpr UINT kFetchDoneMessage = WM_APP + 3;
constexpr UINT_PTR kFrameTimerId = 1;
// The timer only says when to look at the clock; the clock says how far the movie moves. A
// beat well under any frame interval keeps a frame's lateness small at any rate.
constexpr UINT kBeatMs = 5;
// Zooming is relative and may be repeated without end; past these the view is all stage or
// the stage a dot, and further steps would only push the numbers toward overflow.
constexpr double kMinZoom = 1.0 / 64;
constexpr double kMaxZoom = 64;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

std::chrono::nanoseconds SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

COLORREF ToColorRef(std::uint32_t rrggbb) {
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

swf::ScaleMode ToScaleMode(int mode) {
  switch (mode) {
    case 1: return swf::ScaleMode::NoBorder;
    case 2: return swf::ScaleMode::ExactFit;
    case 3: return swf::ScaleMode::NoScale;
    default: return swf::ScaleMode::ShowAll;
  }
}

// Where a movie keeps its shared objects: the user's application data, one folder per movie.
std::string SharedObjectFolder(const std::string& movieUrl) {
  char appData[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return {};
  return std::string(appData) + "\\tlflash\\SharedObjects\\" + swf::sharedObjectFolderName(movieUrl) + "\\";
}

bool ReplacingMove(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool SameView(const swf::View& a, const swf::View& b) {
  return a.width == b.width && a.height == b.height && a.scaleMode == b.scaleMode &&
         a.zoom == b.zoom && a.outsideColor == b.outsideColor && a.stageColor == b.stageColor;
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

std::shared_ptr<swf::GlyphOutlines> SharedSystemFonts() {
  static const std::shared_ptr<swf::GlyphOutlines> fonts =
      std::make_shared<swf::GlyphOutlineCache>(std::make_shared<GdiGlyphOutlines>());
  return fonts;
}

// How much of a path is its folder, the last separator included; a GBK character's second
// byte may be a backslash, so the path is walked one character at a time.
std::size_t FolderLength(const std::string& path) {
  std::size_t folder = 0;
  for (std::size_t i = 0; i < path.size(); i += GbkCharLength(path, i))
    if (path[i] == '\\' || path[i] == '/') folder = i + 1;
  return folder;
}

}  // namespace

FlashWindow::FlashWindow(ui::Control* parent)
    : FlashControl(parent), systemFonts_(SharedSystemFonts()), clock_(&SteadyNow) {
  CreateWindowed(kWindowClass, WS_CLIPCHILDREN, 0);
}

FlashWindow::~FlashWindow() {
  CancelDownload();
  CancelFetches();
  StopClock();
  ReplacePlayer(nullptr);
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
    if (result.ok()) Install(std::move(result).value());
  });
  if (!installed) Unload();
  if (!loaded_) SetReadyState(0);
}

void FlashWindow::Unload() {
  CancelFetches();  // what the old movie asked for is not the next one's
  StopClock();
  ReplacePlayer(nullptr);
  pictureValid_ = false;
}

void FlashWindow::ReplacePlayer(std::unique_ptr<swf::Player> next) {
  sound_.reset();  // the output's thread ends here, before the player it pulls from goes
  loaded_ = std::move(next);
}

void FlashWindow::Install(swf::Movie movie) {
  swf::PlayerOptions options;
  options.systemFonts = systemFonts_;
  options.memoryBudget = memoryBudget_;
  auto player = std::make_unique<swf::Player>(std::move(movie), options);
  swf::ScriptHooks& hooks = player->scriptHooks();
  hooks.openUrl = [this](const std::string& url) {
    if (openUrl) openUrl(url);
  };
  // Files a movie loads are named relative to its own place.
  hooks.movieUrl = movieText_;
  const std::string path = PathFromFileUrl(movieText_).value_or(Contains(movieText_, "://") ? "" : movieText_);
  hooks.movieFolder = path.substr(0, FolderLength(path));
  hooks.fetch = [this](std::uint32_t ticket, const std::string& address) { StartFetch(ticket, address, false); };
  hooks.fetchProgressive = [this](std::uint32_t ticket, const std::string& address) { StartFetch(ticket, address, true); };
  hooks.sharedObjectFolder = SharedObjectFolder(movieText_);
  hooks.makeFolder = [](const std::string& folder) {
    const int made = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
    return made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS;
  };
  hooks.replaceFile = &ReplacingMove;
  hooks.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  hooks.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  hooks.localOffsetMs = LocalZoneOffsetMs;
  haltReported_ = false;
  // A movie a script loaded into level 0 replaces the player while its output still pulls.
  ReplacePlayer(std::move(player));
  loaded_->setLoop(loop_);
  if (!playWhenLoaded_) loaded_->stop();
  pictureValid_ = false;
  OpenSound();
  StartClock();
  SetReadyState(4);
  Invalidate();
}

void FlashWindow::OpenSound() {
  if (!openSound) return;
  swf::Player* player = loaded_.get();
  sound_ = openSound([player](std::int16_t* out, std::size_t frames) { player->mix(out, frames); });
  // The output starts with silence of its own, long enough for the movie's sound to be there
  // when it first pulls.
  if (sound_) loaded_->setSoundOutput(true);
}

void FlashWindow::ChangeSound(const std::function<void()>& change) {
  if (!sound_) return change();
  sound_->Flush([&] {
    // What the device still holds, read while nothing more is pulled: a stop keeps where its
    // stream was heard.
    loaded_->sound().setOutputDelay(sound_->PendingFrames());
    change();
  });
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

void FlashWindow::StartFetch(std::uint32_t ticket, const std::string& address, bool progressive) {
  if (!hwnd_) return;
  const WPARAM key = ++nextFetchKey_;
  fetches_[key] = {ticket, progressive ? MovieDownload::StartStream(address, hwnd_, kFetchDoneMessage, key)
                                       : MovieDownload::StartBytes(address, hwnd_, kFetchDoneMessage, key)};
}

void FlashWindow::FetchArrived(WPARAM key) {
  auto it = fetches_.find(key);
  const std::uint32_t ticket = it->second.ticket;
  const MovieDownload::Arrival arrival = it->second.worker->TakeArrived(fetchBytes_);
  if (arrival.ended) fetches_.erase(it);
  if (!loaded_) return;
  RunGuarded([&] {
    if (!fetchBytes_.empty()) loaded_->deliverPart(ticket, fetchBytes_, arrival.total);
    if (arrival.ended) loaded_->deliverEnd(ticket, arrival.complete);
  });
  InvalidateIfChanged();
}

void FlashWindow::CancelFetches() {
  for (auto& [key, fetch] : fetches_) fetch.worker->Cancel();
  fetches_.clear();
}

void FlashWindow::FetchFinished(WPARAM key) {
  auto it = fetches_.find(key);
  if (it == fetches_.end()) return;  // cancelled with the movie it was for
  if (it->second.worker->streaming()) return FetchArrived(key);
  const std::uint32_t ticket = it->second.ticket;
  std::optional<std::vector<std::uint8_t>> bytes = it->second.worker->TakeBytes();
  fetches_.erase(it);
  if (!loaded_) return;
  std::optional<std::vector<std::uint8_t>> replacement;
  RunGuarded([&] {
    loaded_->deliver(ticket, bytes);
    replacement = loaded_->takeReplacement();
  });
  if (replacement) {
    // A movie loaded into level 0 takes the player's place; the address shown stays the one
    // the user asked for.
    CancelFetches();
    const bool installed = RunGuarded([&] {
      auto movie = swf::loadMovie(*replacement);
      if (movie.ok()) Install(std::move(movie).value());
    });
    if (!installed) Unload();
    if (!loaded_) SetReadyState(0);
  }
  InvalidateIfChanged();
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
  if (loaded_) return static_cast<int>(std::min<std::uint32_t>(loaded_->totalFrames(), INT_MAX));
  if (download_) return 0;
  throw FlashError("no movie is loaded");
}

int FlashWindow::CurrentFrame() const {
  return loaded_ ? static_cast<int>(loaded_->currentFrame()) : 0;
}

bool FlashWindow::IsPlaying() const { return loaded_ && loaded_->isPlaying(); }

void FlashWindow::Play() {
  if (!loaded_) {
    playWhenLoaded_ = true;
    return;
  }
  if (!loaded_->isPlaying()) ChangeSound([this] { loaded_->play(); });
}

void FlashWindow::Stop() {
  if (!loaded_) {
    playWhenLoaded_ = false;
    return;
  }
  ChangeSound([this] { loaded_->stop(); });
}

void FlashWindow::Forward() {
  if (!loaded_) return;
  ChangeSound([this] { loaded_->forward(); });
  InvalidateIfChanged();
}

void FlashWindow::Rewind() {
  if (!loaded_) return;
  ChangeSound([this] { loaded_->rewind(); });
  InvalidateIfChanged();
}

void FlashWindow::GotoFrame(int frame) {
  if (!loaded_) return;
  ChangeSound([&] { loaded_->gotoFrame(static_cast<std::uint32_t>(std::max(frame, 0))); });
  InvalidateIfChanged();
}

void FlashWindow::ClockTick() {
  if (!loaded_) return;
  loaded_->step();
  ReportScriptsHalted();
  InvalidateIfChanged();
}

void FlashWindow::ReportScriptsHalted() {
  if (haltReported_ || !loaded_) return;
  if (loaded_->overMemoryBudget()) {
    haltReported_ = true;
    if (OnMemoryBudgetExceeded) OnMemoryBudgetExceeded();
    return;
  }
  if (!loaded_->scriptsHalted()) return;
  haltReported_ = true;
  if (OnScriptsHalted) OnScriptsHalted();
}

void FlashWindow::ClockBeat() {
  const std::chrono::nanoseconds now = clock_();
  const std::chrono::nanoseconds elapsed = now - lastBeat_;
  lastBeat_ = now;
  if (!loaded_) return;
  if (sound_) loaded_->sound().setOutputDelay(sound_->PendingFrames());
  loaded_->advance(elapsed);
  ReportScriptsHalted();
  InvalidateIfChanged();
}

void FlashWindow::SetClock(Clock clock) {
  clock_ = clock ? std::move(clock) : Clock(&SteadyNow);
  lastBeat_ = clock_();
}

void FlashWindow::InvalidateIfChanged() {
  if (loaded_ && pictureValid_ && loaded_->changes() == drawnChanges_) return;
  Invalidate();
}

void FlashWindow::StartClock() {
  lastBeat_ = clock_();  // time spent loading is not the movie's to catch up
  if (hwnd_ && loaded_) SetTimer(hwnd_, kFrameTimerId, kBeatMs, nullptr);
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
  if (loaded_) loaded_->setLoop(loop);
}

void FlashWindow::SetScaleMode(int mode) {
  scaleMode_ = mode;
  if (loaded_) loaded_->hostScaleModeChosen();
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
  if (loaded_ && loaded_->movie().background) return loaded_->movie().background->rrggbb();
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

swf::View FlashWindow::CurrentView() const {
  RECT client = ClientRect();
  swf::View view;
  view.width = client.right;
  view.height = client.bottom;
  view.scaleMode = ToScaleMode(scaleMode_);
  view.zoom = zoom_;
  view.outsideColor = ViewColor();
  view.stageColor = StageColor();
  return view;
}

void FlashWindow::PaintBackground(HDC dc, const RECT& client) {
  if (!loaded_) ui::FillSolid(dc, client, ToColorRef(ViewColor()));  // else the picture covers all
}

void FlashWindow::RenderIfNeeded(int width, int height) {
  swf::View view = CurrentView();
  view.width = width;
  view.height = height;
  loaded_->viewResized(width, height);  // nothing happens unless the size changed
  if (pictureValid_ && loaded_->changes() == drawnChanges_ && SameView(view, drawnView_)) return;
  if (!dib_ || width != dibWidth_ || height != dibHeight_) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as the surface holds them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // B, G, R and a byte BitBlt ignores: rows of width * 4 bytes
    info.bmiHeader.biCompression = BI_RGB;
    surface_.resize(0, 0);  // lets go of the old section's bits before the section goes
    dibBits_ = nullptr;
    dib_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &dibBits_, nullptr, 0));
    if (!dib_ || !dibBits_) {
      dib_.reset();
      pictureValid_ = false;
      return;
    }
    dibWidth_ = width;
    dibHeight_ = height;
    // The player draws straight into the section: the stage and the view's bars are opaque, so
    // its premultiplied pixels are the plain colours BitBlt shows.
    surface_.lend(static_cast<std::uint32_t*>(dibBits_), width, height);
  }
  GdiFlush();  // GDI may still be reading the bits for an earlier blit
  loaded_->draw(surface_, view);
  ++picturesDrawn_;
  drawnChanges_ = loaded_->changes();
  drawnView_ = view;
  pictureValid_ = true;
}

void FlashWindow::Paint(HDC dc) {
  if (!loaded_) return;
  RECT client = ClientRect();
  if (client.right <= 0 || client.bottom <= 0) return;
  RenderIfNeeded(client.right, client.bottom);
  if (!pictureValid_) return;
  ui::MemoryDC source(dc);
  ui::Selected selected(source.get(), dib_.get());
  BitBlt(dc, 0, 0, client.right, client.bottom, source.get(), 0, 0, SRCCOPY);
}

void FlashWindow::MouseToMovie(UINT msg, int x, int y) {
  double stageX = 0, stageY = 0;
  if (!loaded_->viewToStage(CurrentView(), x, y, stageX, stageY)) return;
  loaded_->mouseMove(stageX, stageY);
  if (msg == WM_LBUTTONDOWN) {
    SetFocus(hwnd_);  // keys go to the movie from now on
    loaded_->mouseDown();
  } else if (msg == WM_LBUTTONUP) {
    loaded_->mouseUp();
  }
  InvalidateIfChanged();  // a movie without buttons or mouse listeners is not drawn again
}

LRESULT FlashWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp != kFrameTimerId) break;
      ClockBeat();
      return 0;
    case kReadyStateMessage: RaiseQueuedReadyStates(); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (loaded_) MouseToMovie(msg, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      break;  // the control's own handling (menus, the message hook) goes on
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (loaded_) {
        int code = static_cast<int>(wp & 0xFF);
        if (msg == WM_KEYDOWN)
          loaded_->keyDown(code, static_cast<int>(MapVirtualKeyA(static_cast<UINT>(code), MAPVK_VK_TO_CHAR) & 0x7F));
        else
          loaded_->keyUp(code);
        InvalidateIfChanged();
      }
      break;
    case WM_CHAR:
      if (loaded_) {
        const std::string typed = typedBytes_.take(static_cast<unsigned char>(wp & 0xFF));
        if (!typed.empty()) {
          loaded_->typeText(typed);
          InvalidateIfChanged();
        }
      }
      break;
    case WM_SETCURSOR:
      if (loaded_ && LOWORD(lp) == HTCLIENT && loaded_->cursor() != swf::Cursor::Arrow) {
        // Mouse.hide() leaves the movie's own pointer (a clip that follows the mouse) alone.
        SetCursor(loaded_->cursor() == swf::Cursor::Hand ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND))
                                                          : nullptr);
        return TRUE;
      }
      break;
    case kDownloadDoneMessage: DownloadFinished(wp); return 0;
    case kFetchDoneMessage: FetchFinished(wp); return 0;
    default: break;
  }
  return FlashControl::WndProc(msg, wp, lp);
}

}  // namespace playback
