#pragma once
// Makes one window control accept OLE drag and drop from other programs. TDropTarget holds the
// registration, the four calls the system makes during a drag, the effect, the source's drag
// image and scrolling near the edges; TDropAllTarget accepts file lists, links and text and
// reads them into its results. The system's references do not own the object: it holds one
// reference to itself and its owner frees it.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/control.h"
#include "ui/timer.h"

enum class TDragType { dtCopy, dtMove, dtLink };

// A set of TDragType as the effect bits they stand for.
struct TDragTypes {
  std::uint32_t effects = DROPEFFECT_COPY;
  TDragTypes() = default;
  TDragTypes(std::initializer_list<TDragType> types);
};

struct TShiftState {
  bool shift = false, ctrl = false, alt = false, left = false, right = false, middle = false;
  static TShiftState FromKeyState(DWORD keyState);
};

class TDropTarget : public IDropTarget {
 public:
  using TDropTargetEvent = std::function<void(TDropTarget& sender, TShiftState shift, POINT point, DWORD& effect)>;

  TDropTarget();
  virtual ~TDropTarget();
  TDropTarget(const TDropTarget&) = delete;
  TDropTarget& operator=(const TDropTarget&) = delete;

  TDragTypes Dragtypes;
  bool GetDataOnEnter = false;
  bool ShowImage = true;
  TDropTargetEvent OnEnter, OnDragOver, OnDrop;
  std::function<void(TDropTarget& sender)> OnLeave;
  TDropTargetEvent OnGetDropEffect;

  // Attaches to `control` (named `name` in the error text); raises "Failed to Register "
  // followed by the name when the system refuses.
  void Register(ui::Control* control, const std::string& name);
  // Raises "Failed to Unregister " followed by the name when the system refuses.
  void Unregister();
  ui::Control* Target() const { return target_; }
  bool Registered() const { return registered_; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDropTarget, each guarded: whatever goes wrong ends that call with no effect.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;

 protected:
  // Steps of the variant.
  virtual bool HasValidFormats(IDataObject* data);
  virtual bool GetData();
  virtual void ClearData();
  IDataObject* DataObject() const { return data_; }

 private:
  void DoDragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
  void DoDragOver(DWORD keyState, POINTL point, DWORD* effect);
  void DoDragLeave();
  void DoDrop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect);
  DWORD WorkOutEffect(TShiftState shift, POINT point, DWORD offered);
  POINT ToClient(POINTL screen) const;
  void ReleaseData();
  void LeaveImage();
  void ScrollTick();

  LONG refs_ = 1;  // its own reference
  ui::Control* target_ = nullptr;
  std::string targetName_;
  bool registered_ = false;
  IDataObject* data_ = nullptr;
  IDropTargetHelper* imageHelper_ = nullptr;  // while a drag image is shown
  POINT lastPoint_{};
  bool scrollHorizontal_ = false, scrollVertical_ = false;
  int scrollMargin_ = 0;
  ui::Timer scrollTimer_{100};
};

class TDropAllTarget : public TDropTarget {
 public:
  TDropAllTarget();

  bool LinkDrop = false;
  std::vector<std::string> DroppedFiles;
  std::vector<std::string> FileMap;
  std::string DroppedAddress;
  std::string DroppedTitle;

 protected:
  bool HasValidFormats(IDataObject* data) override;
  bool GetData() override;
  void ClearData() override;

 private:
  bool ReadFileList();
  bool ReadAddress();
};
