#include "drag_source.h"

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "polling.h"

namespace tldriver {

namespace {

constexpr wchar_t kSourceClass[] = L"TLDragSource";
constexpr int kSourceSize = 48;
constexpr DWORD kPressTimeoutMs = 5000;
constexpr int kMoveSteps = 12;
constexpr DWORD kStepMs = 60;
// Long enough on the target for the loop's timer to have reported it there (every 50 ms) and
// for the target to have read the data across the processes.
constexpr DWORD kHoverMs = 800;
constexpr DWORD kDragTimeoutMs = 30000;

// A file list in global memory: the DROPFILES header, then the ANSI paths, each ended by a
// zero, and an empty one.
HGLOBAL FileDropMemory(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += path + '\0';
  list += '\0';
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
  if (!memory) return nullptr;
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(memory);
  return memory;
}

bool IsFileDrop(const FORMATETC* format) {
  return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
         format->dwAspect == DVASPECT_CONTENT;
}

// Offers one format, the file list. Counted references: the system and the target hold it
// across the drag, and the last one to let go frees it.
class FileDataObject : public IDataObject {
 public:
  explicit FileDataObject(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!IsFileDrop(format)) return DV_E_FORMATETC;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = FileDropMemory(paths_);
    medium->pUnkForRelease = nullptr;
    return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return IsFileDrop(format) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  virtual ~FileDataObject() = default;
  std::atomic<ULONG> refs_{1};
  std::vector<std::string> paths_;
};

// Drops when the left button is up, gives up on Escape, and notes the target's feedback.
class ButtonDropSource : public IDropSource {
 public:
  explicit ButtonDropSource(std::vector<DWORD>& feedback) : feedback_(feedback) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *object = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack of the drag, which outlasts every use the system makes of it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    if (feedback_.empty() || feedback_.back() != effect) feedback_.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

 private:
  std::vector<DWORD>& feedback_;
};

struct DragJob {
  std::vector<std::string> paths;
  DWORD allowed = 0;
  DragOutcome outcome;
  std::atomic<bool> pressed{false};
  std::atomic<bool> finished{false};
};

LRESULT CALLBACK SourceWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN) {
    auto* job = reinterpret_cast<DragJob*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (job && !job->pressed) {
      job->pressed = true;
      job->outcome.started = true;
      auto* data = new FileDataObject(job->paths);
      ButtonDropSource source(job->outcome.feedback);
      job->outcome.result = DoDragDrop(data, &source, job->allowed, &job->outcome.effect);
      data->Release();
      job->finished = true;
    }
    return 0;
  }
  return DefWindowProcW(window, msg, wp, lp);
}

// Real pointer input: an absolute move, optionally with a button change.
void SendMouse(POINT at, DWORD buttons) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, width - 1);
  input.mi.dy = MulDiv(at.y, 65535, height - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &input, sizeof input);
}

// The person's hand: press over the source, travel to the target, rest, release.
void MoveTheMouse(DragJob& job, POINT source, POINT target) {
  SendMouse(source, 0);
  Sleep(kStepMs);
  SendMouse(source, MOUSEEVENTF_LEFTDOWN);
  if (!PollUntil(kPressTimeoutMs, [&] { return job.pressed.load(); })) {
    SendMouse(source, MOUSEEVENTF_LEFTUP);
    return;
  }
  Sleep(4 * kStepMs);  // the drag loop takes the pointer
  for (int step = 1; step <= kMoveSteps; ++step) {
    POINT p{source.x + (target.x - source.x) * step / kMoveSteps, source.y + (target.y - source.y) * step / kMoveSteps};
    SendMouse(p, 0);
    Sleep(kStepMs);
  }
  Sleep(kHoverMs);
  SendMouse(target, 0);
  Sleep(kStepMs);
  SendMouse(target, MOUSEEVENTF_LEFTUP);
}

}  // namespace

DragOutcome DragFilesTo(const std::vector<std::string>& paths, POINT source, POINT target, DWORD allowed) {
  const HRESULT ole = OleInitialize(nullptr);
  DragJob job;
  job.paths = paths;
  job.allowed = allowed;

  static const ATOM registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SourceWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = kSourceClass;
    return RegisterClassW(&wc);
  }();
  HWND window = registered ? CreateWindowExW(WS_EX_TOPMOST, kSourceClass, L"drag source", WS_POPUP | WS_VISIBLE,
                                             source.x - kSourceSize / 2, source.y - kSourceSize / 2, kSourceSize,
                                             kSourceSize, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)
                           : nullptr;
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&job));
    UpdateWindow(window);
    std::thread hand([&] { MoveTheMouse(job, source, target); });
    const DWORD start = GetTickCount();
    // The drag loop runs inside the button-down handler, dispatched from here.
    while (ElapsedSince(start) < kDragTimeoutMs) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (job.finished || (!job.pressed && ElapsedSince(start) > kPressTimeoutMs + 1000)) break;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    hand.join();
    DestroyWindow(window);
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return job.outcome;
}

}  // namespace tldriver
