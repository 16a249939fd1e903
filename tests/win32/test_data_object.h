#pragma once
// A data object of the test's own, as a drag source hands one over: formats in global memory,
// listed in the order added.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace testing_support {

class TestDataObject : public IDataObject {
 public:
  struct Block {
    CLIPFORMAT format;
    LONG index;
    std::string bytes;
  };
  void Add(CLIPFORMAT format, std::string bytes, LONG index = -1) { blocks.push_back({format, index, std::move(bytes)}); }
  void Add(const char* registeredName, std::string bytes, LONG index = -1) {
    Add(static_cast<CLIPFORMAT>(RegisterClipboardFormatA(registeredName)), std::move(bytes), index);
  }

  std::vector<Block> blocks;
  bool queryAnswersNo = false;  // QueryGetData refuses every format that GetData still serves
  LONG refs = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  const Block* Find(const FORMATETC* format) const;
};

// A file-drop block: header, then the paths ended by an empty one; `wide` paths are UTF-16.
std::string FileDropBlock(const std::vector<std::string>& ansiPaths);
std::string WideFileDropBlock(const std::vector<std::wstring>& paths);

}  // namespace testing_support
