/*
 * Registers one control as an OLE drop target and answers the four calls the system makes during a
 * drag. Each of those calls wraps a Do step so that any exception ends it with no effect and
 * E_UNEXPECTED. The Do steps hold the data object from DragEnter until DragLeave or Drop, work out
 * the effect from the offered effects, Dragtypes and keys, drive the shell's drag image, and
 * scroll the control while the pointer is near an edge. HasValidFormats, GetData and ClearData are
 * left to variants; TDropAllTarget reads a file list, or else one address and title.
 */
#include "playlist/DropTarget.h"

#include <optional>
#include <stdexcept>

#include "base/ansi_text.h"
#include "base/file_io.h"
#include "playlist/drop_data.h"
#include "playlist/drop_effect.h"

namespace {

// Blocks larger than this are not read: no drag carries that much text or that many names.
constexpr SIZE_T kMaxBlock = 16 * 1024 * 1024;
// An Internet shortcut file is a few lines.
constexpr size_t kMaxShortcutFile = 64 * 1024;

// OLE for the thread and the clipboard formats, once per process while any target lives.
int oleUsers = 0;
// The first target's OleInitialize result; the last target uninitializes OLE only when that call
// succeeded.
HRESULT oleResult = E_FAIL;

// Registering marshals the target through COM, which may need the RPC service that the system
// starts on demand; on a busy machine the first attempts can fail while it starts. Refusals that
// no wait changes end at once.
bool RegisterWithRetry(HWND window, IDropTarget* target) {
  // Up to 40 attempts with 39 pauses of 50 ms between them, about two seconds of waiting in all.
  constexpr int kAttempts = 40;
  constexpr DWORD kPauseMs = 50;
  for (int attempt = 1;; ++attempt) {
    const HRESULT result = RegisterDragDrop(window, target);
    if (result == S_OK) return true;
    // These results mean the window or the call itself is wrong, so waiting cannot change them.
    const bool final = result == DRAGDROP_E_INVALIDHWND || result == DRAGDROP_E_ALREADYREGISTERED ||
                       result == E_INVALIDARG || result == CO_E_NOTINITIALIZED;
    if (final || attempt == kAttempts) return false;
    Sleep(kPauseMs);
  }
}

struct DropFormats {
  CLIPFORMAT fileContents, fileGroupDescriptor, shellIdList, preferredEffect, url, fileNameMap, fileNameMapW, html;
};

const DropFormats& Formats() {
  // The formats are registered on the first call only; the constructor calls this so they exist
  // before any drag.
  static const DropFormats formats = [] {
    auto reg = [](const char* name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA(name)); };
    return DropFormats{reg("FileContents"),         reg("FileGroupDescriptor"), reg("Shell IDList Array"),
                       reg("Preferred DropEffect"), reg("UniformResourceLocator"), reg("FileNameMap"),
                       reg("FileNameMapW"),         reg("Html Format")};
  }();
  return formats;
}

// Index -1 asks for the whole data rather than one item of it.
FORMATETC ScreenGlobal(CLIPFORMAT format, LONG index = -1) {
  return FORMATETC{format, nullptr, DVASPECT_CONTENT, index, TYMED_HGLOBAL};
}

bool Offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f = ScreenGlobal(format);
  return data->QueryGetData(&f) == S_OK;
}

// The bytes of one format in global memory, or nullopt when it cannot be read.
std::optional<std::string> ReadBlock(IDataObject* data, CLIPFORMAT format, LONG index = -1) {
  FORMATETC f = ScreenGlobal(format, index);
  STGMEDIUM medium{};
  if (data->GetData(&f, &medium) != S_OK) return std::nullopt;
  std::optional<std::string> bytes;
  // Only a global-memory medium is read; a block over kMaxBlock or one that cannot be locked gives
  // nullopt.
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
    SIZE_T size = GlobalSize(medium.hGlobal);
    const void* p = size <= kMaxBlock ? GlobalLock(medium.hGlobal) : nullptr;
    if (p) {
      // The copy spans the whole allocation as GlobalSize reports it, which can run past the data
      // itself.
      bytes.emplace(static_cast<const char*>(p), size);
      GlobalUnlock(medium.hGlobal);
    }
  }
  // The medium is released on every path once GetData has succeeded.
  ReleaseStgMedium(&medium);
  return bytes;
}

// Names from a block in ANSI; a wide name the code page cannot hold exactly is left out.
std::vector<std::string> AnsiNames(const std::vector<drop_data::Name>& names) {
  std::vector<std::string> out;
  for (const auto& name : names) {
    if (!name.wide) {
      out.push_back(name.ansi);
    } else {
      // Each UTF-16 code unit is widened into a wchar_t string for the conversion.
      std::wstring wide(name.utf16.begin(), name.utf16.end());
      if (auto ansi = base::ToAnsiExactly(wide)) out.push_back(std::move(*ansi));
    }
  }
  return out;
}

}  // namespace

// An empty list gives no effects at all, unlike the default constructor, which allows copy.
TDragTypes::TDragTypes(std::initializer_list<TDragType> types) : effects(0) {
  for (TDragType t : types) {
    switch (t) {
      case TDragType::dtCopy: effects |= DROPEFFECT_COPY; break;
      case TDragType::dtMove: effects |= DROPEFFECT_MOVE; break;
      case TDragType::dtLink: effects |= DROPEFFECT_LINK; break;
    }
  }
}

TShiftState TShiftState::FromKeyState(DWORD keyState) {
  TShiftState s;
  s.shift = keyState & MK_SHIFT;
  s.ctrl = keyState & MK_CONTROL;
  s.alt = keyState & MK_ALT;
  s.left = keyState & MK_LBUTTON;
  s.right = keyState & MK_RBUTTON;
  s.middle = keyState & MK_MBUTTON;
  return s;
}

TDropTarget::TDropTarget() {
  // The count pairs each constructor with the destructor, so OLE is initialized while any target
  // exists.
  if (oleUsers++ == 0) oleResult = OleInitialize(nullptr);
  Formats();
  // The timer calls ScrollTick only while DoDragOver has enabled it.
  scrollTimer_.OnTimer = [this] { ScrollTick(); };
}

TDropTarget::~TDropTarget() {
  // The destructor must not throw, so a refused revoke is swallowed.
  try {
    Unregister();
  } catch (...) {
    // The window is going; a refused revoke changes nothing for it.
  }
  ReleaseData();
  LeaveImage();
  if (--oleUsers == 0 && SUCCEEDED(oleResult)) OleUninitialize();
}

void TDropTarget::Register(ui::Control* control, const std::string& name) {
  // Registering the same control again does nothing; a different control first unregisters the old
  // one, which may throw before the new one is tried.
  if (control == target_) return;
  Unregister();
  // After a failure no control is attached, because Unregister has already cleared target_.
  if (!control || !RegisterWithRetry(control->Handle(), this))
    throw std::runtime_error("Failed to Register " + name);
  target_ = control;
  targetName_ = name;
  registered_ = true;
}

void TDropTarget::Unregister() {
  if (!target_) return;
  // A window that no longer exists needs no revoke; a refused revoke throws and leaves the control
  // attached.
  if (IsWindow(target_->Handle()) && RevokeDragDrop(target_->Handle()) != S_OK)
    throw std::runtime_error("Failed to Unregister " + targetName_);
  target_ = nullptr;
  registered_ = false;
}

// Only IUnknown and IDropTarget are answered, both with the same pointer.
HRESULT TDropTarget::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
    *object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
// The owner frees the object; the count only answers the system.
ULONG TDropTarget::Release() { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

HRESULT TDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  try {
    DoDragEnter(data, keyState, point, effect);
    return S_OK;
  } catch (...) {
    if (effect) *effect = DROPEFFECT_NONE;
    return E_UNEXPECTED;
  }
}

HRESULT TDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect) {
  try {
    DoDragOver(keyState, point, effect);
    return S_OK;
  } catch (...) {
    if (effect) *effect = DROPEFFECT_NONE;
    return E_UNEXPECTED;
  }
}

HRESULT TDropTarget::DragLeave() {
  try {
    DoDragLeave();
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  try {
    DoDrop(data, keyState, point, effect);
    return S_OK;
  } catch (...) {
    if (effect) *effect = DROPEFFECT_NONE;
    // The drag is over whatever happened: nothing of it stays held.
    try {
      // ClearData of a variant may itself throw; swallowing that lets the data reference still be
      // released.
      ClearData();
    } catch (...) {
    }
    ReleaseData();
    return E_UNEXPECTED;
  }
}

void TDropTarget::DoDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  if (!effect) throw std::invalid_argument("no effect");
  // Anything left from a drag that never ended cleanly is dropped before the new one is taken.
  ClearData();
  ReleaseData();
  LeaveImage();
  data_ = data;
  // The data object is held with its own reference until DragLeave or Drop releases it.
  if (data_) data_->AddRef();
  lastPoint_ = ToClient(point);
  if (ShowImage && target_ && data_) {
    // The shell's drag-image helper draws the source's image; systems without it show none.
    IDropTargetHelper* helper = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDropTargetHelper,
                                   reinterpret_cast<void**>(&helper))) &&
        helper) {
      POINT screen{point.x, point.y};
      // The helper takes screen coordinates, not the client point.
      helper->DragEnter(target_->Handle(), data_, &screen, *effect);
      imageHelper_ = helper;
    }
  }
  // With no acceptable format nothing is held and every later DragOver answers no effect.
  if (!data_ || !HasValidFormats(data_)) {
    ReleaseData();
    *effect = DROPEFFECT_NONE;
    return;
  }
  // Scrolling happens only along axes the control has scroll bars for; the margin is the font
  // height in pixels, so lfHeight -13 gives 13.
  scrollHorizontal_ = scrollVertical_ = false;
  scrollMargin_ = 0;
  if (target_) {
    LONG style = GetWindowLongW(target_->Handle(), GWL_STYLE);
    scrollHorizontal_ = style & WS_HSCROLL;
    scrollVertical_ = style & WS_VSCROLL;
    LOGFONTW font{};
    if (HFONT f = target_->FontHandle(); f && GetObjectW(f, sizeof font, &font)) scrollMargin_ = abs(font.lfHeight);
  }
  // With GetDataOnEnter the data is read now and Drop does not read it again.
  if (GetDataOnEnter) GetData();
  *effect = WorkOutEffect(TShiftState::FromKeyState(keyState), lastPoint_, *effect);
  if (OnEnter) OnEnter(*this, TShiftState::FromKeyState(keyState), lastPoint_, *effect);
}

void TDropTarget::DoDragOver(DWORD keyState, POINTL point, DWORD* effect) {
  if (!effect) throw std::invalid_argument("no effect");
  POINT p = ToClient(point);
  if (data_) {
    TShiftState shift = TShiftState::FromKeyState(keyState);
    *effect = WorkOutEffect(shift, p, *effect);
    if (OnDragOver) OnDragOver(*this, shift, p, *effect);
    // The timer runs only while the chosen effect carries the scroll bit and the control can
    // scroll.
    scrollTimer_.SetEnabled((scrollHorizontal_ || scrollVertical_) && (*effect & drop_effect::kScroll));
  } else {
    *effect = DROPEFFECT_NONE;
  }
  // The image moves only when the point has changed and no scrolling is under way, since
  // ScrollTick hides and shows it itself.
  if (imageHelper_ && (p.x != lastPoint_.x || p.y != lastPoint_.y) && !scrollTimer_.Enabled()) {
    POINT screen{point.x, point.y};
    imageHelper_->DragOver(&screen, *effect);
  }
  lastPoint_ = p;
}

void TDropTarget::DoDragLeave() {
  scrollTimer_.SetEnabled(false);
  ReleaseData();
  LeaveImage();
  ClearData();
  if (OnLeave) OnLeave(*this);
}

void TDropTarget::DoDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) {
  if (!effect) throw std::invalid_argument("no effect");
  scrollTimer_.SetEnabled(false);
  if (imageHelper_) {
    POINT screen{point.x, point.y};
    // The helper is given the data passed to Drop, or the held object when none is passed.
    imageHelper_->Drop(data ? data : data_, &screen, *effect);
    imageHelper_->Release();
    imageHelper_ = nullptr;
  }
  // No held data means DragEnter rejected the drag.
  if (!data_) {
    *effect = DROPEFFECT_NONE;
    return;
  }
  lastPoint_ = ToClient(point);
  TShiftState shift = TShiftState::FromKeyState(keyState);
  *effect = WorkOutEffect(shift, lastPoint_, *effect);
  // When GetDataOnEnter is set OnDrop fires without a second read, whatever the read at enter
  // returned.
  if (GetDataOnEnter || GetData()) {
    if (OnDrop) OnDrop(*this, shift, lastPoint_, *effect);
  } else {
    *effect = DROPEFFECT_NONE;
  }
  ClearData();
  ReleaseData();
}

DWORD TDropTarget::WorkOutEffect(TShiftState shift, POINT point, DWORD offered) {
  // Only effects both offered and allowed count: offered copy and link with Dragtypes of copy
  // leaves copy.
  DWORD allowed = offered & Dragtypes.effects;
  // A handler starts from the allowed effects and has the last word; no scroll bit is added for
  // it.
  if (OnGetDropEffect) {
    DWORD effect = allowed;
    OnGetDropEffect(*this, shift, point, effect);
    return effect;
  }
  DWORD effect = drop_effect::Choose(allowed, Dragtypes.effects, shift.shift, shift.ctrl);
  // Near an edge the scroll bit is added to whatever Choose picked, and DoDragOver turns it into
  // the timer.
  if ((scrollHorizontal_ || scrollVertical_) && target_) {
    RECT r{};
    GetClientRect(target_->Handle(), &r);
    if (drop_effect::NearEdges({r.left, r.top, r.right, r.bottom}, point.x, point.y, scrollMargin_,
                               scrollHorizontal_, scrollVertical_)
            .Any())
      effect |= drop_effect::kScroll;
  }
  return effect;
}

POINT TDropTarget::ToClient(POINTL screen) const {
  POINT p{screen.x, screen.y};
  // Without a target the point stays in screen coordinates.
  if (target_) ScreenToClient(target_->Handle(), &p);
  return p;
}

void TDropTarget::ReleaseData() {
  if (data_) data_->Release();
  data_ = nullptr;
}

void TDropTarget::LeaveImage() {
  if (!imageHelper_) return;
  imageHelper_->DragLeave();
  imageHelper_->Release();
  imageHelper_ = nullptr;
}

void TDropTarget::ScrollTick() {
  if (!target_) return;
  // The drag image is hidden while the control scrolls and repaints, then shown again.
  if (imageHelper_) imageHelper_->Show(FALSE);
  RECT r{};
  GetClientRect(target_->Handle(), &r);
  drop_effect::Edges e = drop_effect::NearEdges({r.left, r.top, r.right, r.bottom}, lastPoint_.x, lastPoint_.y,
                                                scrollMargin_, scrollHorizontal_, scrollVertical_);
  HWND hwnd = target_->Handle();
  // Each tick scrolls one line per axis; top wins over bottom and left over right.
  if (e.top) SendMessageW(hwnd, WM_VSCROLL, SB_LINEUP, 0);
  else if (e.bottom) SendMessageW(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
  if (e.left) SendMessageW(hwnd, WM_HSCROLL, SB_LINELEFT, 0);
  else if (e.right) SendMessageW(hwnd, WM_HSCROLL, SB_LINERIGHT, 0);
  if (imageHelper_) imageHelper_->Show(TRUE);
}

// The base accepts nothing, so a plain TDropTarget never holds data past DragEnter.
bool TDropTarget::HasValidFormats(IDataObject*) { return false; }
bool TDropTarget::GetData() { return false; }
void TDropTarget::ClearData() {}

// --- TDropAllTarget ---

TDropAllTarget::TDropAllTarget() { GetDataOnEnter = true; }

bool TDropAllTarget::HasValidFormats(IDataObject* data) {
  LinkDrop = false;
  // A file list makes this a file drop; everything else is treated as a link.
  if (Offers(data, CF_HDROP)) return true;
  LinkDrop = true;
  const DropFormats& f = Formats();
  IEnumFORMATETC* formats = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &formats) != S_OK || !formats) return false;
  bool accepted = false;
  FORMATETC one{};
  // CF_HDROP is checked again here because enumeration may list it even when QueryGetData refused
  // it.
  while (!accepted && formats->Next(1, &one, nullptr) == S_OK) {
    accepted = !one.ptd && one.dwAspect == DVASPECT_CONTENT && (one.tymed & TYMED_HGLOBAL) &&
               (one.cfFormat == f.url || one.cfFormat == f.fileContents || one.cfFormat == CF_HDROP ||
                one.cfFormat == CF_TEXT);
    // Each enumerated entry's target device is freed, accepted or not.
    if (one.ptd) CoTaskMemFree(one.ptd);
  }
  formats->Release();
  return accepted;
}

bool TDropAllTarget::GetData() {
  // Results of an earlier read are cleared so that two reads never mix.
  ClearData();
  IDataObject* data = DataObject();
  if (!data) return false;
  return LinkDrop ? ReadAddress() : ReadFileList();
}

bool TDropAllTarget::ReadFileList() {
  IDataObject* data = DataObject();
  if (auto block = ReadBlock(data, CF_HDROP)) DroppedFiles = AnsiNames(drop_data::ReadFileDrop(*block));
  const DropFormats& f = Formats();
  // The ANSI name map is preferred; the wide one is tried only when there is none.
  std::optional<std::string> map = ReadBlock(data, f.fileNameMap);
  bool wide = false;
  if (!map) {
    map = ReadBlock(data, f.fileNameMapW);
    wide = true;
  }
  if (map) FileMap = AnsiNames(drop_data::ReadNameRun(*map, 0, wide));
  // Success depends on the file list alone; the name map is optional.
  return !DroppedFiles.empty();
}

bool TDropAllTarget::ReadAddress() {
  IDataObject* data = DataObject();
  const DropFormats& f = Formats();
  DroppedAddress.clear();
  DroppedTitle.clear();
  // Sources are tried in order until one gives an address: the link format, plain text, then the
  // first file's contents as a shortcut.
  if (auto block = ReadBlock(data, f.url)) DroppedAddress = drop_data::TextUpToZero(*block);
  if (DroppedAddress.empty())
    if (auto block = ReadBlock(data, CF_TEXT)) DroppedAddress = drop_data::TextUpToZero(*block);
  if (DroppedAddress.empty())
    if (auto block = ReadBlock(data, f.fileContents, 0))
      DroppedAddress = drop_data::AddressFromShortcutContents(*block).value_or("");
  if (DroppedAddress.empty()) {
    if (auto block = ReadBlock(data, CF_HDROP)) {
      std::vector<std::string> files = AnsiNames(drop_data::ReadFileDrop(*block));
      // Last, a dropped file with a link extension is read as a shortcut file, but only when it is
      // at most 64 KiB.
      if (!files.empty() && drop_data::HasUrlExtension(files[0])) {
        WIN32_FILE_ATTRIBUTE_DATA info{};
        std::optional<std::string> text;
        if (GetFileAttributesExA(files[0].c_str(), GetFileExInfoStandard, &info) && info.nFileSizeHigh == 0 &&
            info.nFileSizeLow <= kMaxShortcutFile)
          text = ReadWholeFile(files[0]);
        if (text) {
          DroppedAddress = drop_data::AddressFromShortcutFile(*text).value_or("");
          if (!DroppedAddress.empty()) DroppedTitle = drop_data::WithoutLastFour(drop_data::FileNamePart(files[0]));
        }
      }
    }
  }
  // A name from the group descriptor overrides any title; without a descriptor and without a
  // title, the address itself becomes the title.
  if (auto block = ReadBlock(data, f.fileGroupDescriptor)) {
    if (auto name = drop_data::FirstGroupDescriptorName(*block)) DroppedTitle = drop_data::WithoutLastFour(*name);
  } else if (DroppedTitle.empty()) {
    DroppedTitle = DroppedAddress;
  }
  return !DroppedAddress.empty();
}

void TDropAllTarget::ClearData() {
  DroppedFiles.clear();
  FileMap.clear();
  DroppedAddress.clear();
  // A title left from one drag must not name the next one.
  DroppedTitle.clear();
}
