// libFuzzer target over the readers of dropped data blocks (file-drop list, name maps, link
// text, Internet shortcut text and files, file group descriptors).
// Built and run by `scripts/fuzz.sh drop`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "playlist/drop_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view block(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const auto& name : drop_data::ReadFileDrop(block)) total += name.ansi.size() + name.utf16.size() * 2;
  if (total > size) std::abort();  // names are copies of the block's bytes, never more
  for (bool wide : {false, true}) drop_data::ReadNameRun(block, size ? data[0] : 0, wide);
  drop_data::TextUpToZero(block);
  if (auto a = drop_data::AddressFromShortcutContents(block); a && a->size() > 250) std::abort();
  drop_data::AddressFromShortcutFile(block);
  drop_data::FirstGroupDescriptorName(block);
  drop_data::WithoutLastFour(drop_data::FileNamePart(block));
  return 0;
}
