/*
 * IDataObject methods over the blocks list, plus file-drop payload builders. GetData and
 * QueryGetData both resolve a request through Find, and EnumFormatEtc lists every block in the
 * order added, duplicates included.
 */
#include "test_data_object.h"

#include <shlobj.h>

#include <cstring>

namespace testing_support {

HRESULT TestDataObject::QueryInterface(REFIID riid, void** object) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
    *object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

const TestDataObject::Block* TestDataObject::Find(const FORMATETC* format) const {
  // Only the content aspect in global memory is served; a block with index -1 matches any lindex,
  // and the first matching block wins over later duplicates.
  if (!format || format->dwAspect != DVASPECT_CONTENT || !(format->tymed & TYMED_HGLOBAL)) return nullptr;
  for (const auto& b : blocks)
    if (b.format == format->cfFormat && (b.index == -1 || b.index == format->lindex)) return &b;
  return nullptr;
}

HRESULT TestDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  const Block* b = Find(format);
  if (!b) return DV_E_FORMATETC;
  // At least one byte, so an empty block still gives a handle that can be locked; with no
  // pUnkForRelease the receiver frees the memory.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, b->bytes.size() ? b->bytes.size() : 1);
  void* p = GlobalLock(memory);
  memcpy(p, b->bytes.data(), b->bytes.size());
  GlobalUnlock(memory);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = memory;
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT TestDataObject::QueryGetData(FORMATETC* format) {
  if (queryAnswersNo) return DV_E_FORMATETC;
  return Find(format) ? S_OK : DV_E_FORMATETC;
}

HRESULT TestDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
  if (direction != DATADIR_GET) return E_NOTIMPL;
  std::vector<FORMATETC> formats;
  for (const auto& b : blocks) formats.push_back({b.format, nullptr, DVASPECT_CONTENT, b.index, TYMED_HGLOBAL});
  return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), out);
}

namespace {

// The 20-byte DROPFILES header: byte 0 holds the offset of the path list, byte 16 the wide flag.
std::string Header(bool wide) {
  std::string h(20, '\0');
  h[0] = 20;
  h[16] = wide ? 1 : 0;
  return h;
}

}  // namespace

std::string FileDropBlock(const std::vector<std::string>& ansiPaths) {
  std::string block = Header(false);
  for (const auto& p : ansiPaths) block += p + '\0';
  return block + '\0';
}

std::string WideFileDropBlock(const std::vector<std::wstring>& paths) {
  std::string block = Header(true);
  for (const auto& p : paths)
    block.append(reinterpret_cast<const char*>(p.c_str()), (p.size() + 1) * sizeof(wchar_t));
  // Each path already carries its own two-byte terminator; two more zero bytes make the empty
  // string that ends the list.
  return block + std::string(2, '\0');
}

}  // namespace testing_support
