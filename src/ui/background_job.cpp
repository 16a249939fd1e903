/*
 * Runs one job's work on a worker thread and brings its end back to the starting thread through a
 * hidden message-only window. Start tags each run with a new number that the worker posts back
 * when the work returns. Finished, reached from WindowProc on the loop's thread, joins the thread
 * and calls done only while that number is still current. Stop bumps the number, so a late message
 * from a stopped run is ignored.
 */
#include "ui/background_job.h"

#include <system_error>
#include <utility>

#include "base/guard.h"

namespace ui {

namespace {
constexpr UINT kFinishedMessage = WM_APP + 1;  // wParam: the run that finished
constexpr wchar_t kClassName[] = L"TLBackgroundJob";
}  // namespace

BackgroundJob::~BackgroundJob() {
  Stop();
  if (window_) DestroyWindow(window_);
}

bool BackgroundJob::MakeWindow() {
  if (window_) return true;
  // The class is registered once per process; a failed registration stays 0, so every later
  // MakeWindow fails too.
  static const ATOM registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &BackgroundJob::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc);
  }();
  if (!registered) return false;
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
  if (!window_) return false;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

bool BackgroundJob::Start(std::function<void()> work, std::function<void()> done) {
  if (running_ || !MakeWindow()) return false;
  stop_ = false;
  const unsigned run = ++run_;
  const HWND window = window_;
  try {
    thread_ = std::thread([work = std::move(work), window, run] {
      RunGuarded(work);
      PostMessageW(window, kFinishedMessage, run, 0);
    });
  } catch (const std::system_error&) {
    return false;
  }
  // done_ is set only once the thread exists, so a failed start leaves the job idle with no
  // callback kept.
  done_ = std::move(done);
  running_ = true;
  return true;
}

void BackgroundJob::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ++run_;  // its message, if posted, is stale now
  running_ = false;
  done_ = nullptr;
}

void BackgroundJob::Finished(unsigned run) {
  if (!running_ || run != run_) return;
  // The message is the worker's last act: its thread is ending, so this wait is short.
  if (thread_.joinable()) thread_.join();
  running_ = false;
  // Moved out and cleared before the call, so done may Start a new run without that run's callback
  // being wiped.
  std::function<void()> done = std::move(done_);
  done_ = nullptr;
  if (done) done();
}

LRESULT CALLBACK BackgroundJob::WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kFinishedMessage) {
    auto* job = reinterpret_cast<BackgroundJob*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (job) RunGuarded([&] { job->Finished(static_cast<unsigned>(wp)); });
    return 0;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

}  // namespace ui
