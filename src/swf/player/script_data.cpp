// What scripts keep and fetch as data: text loaded into XML and LoadVars objects, shared
// objects in the movie's own folder, and the view's size for Stage.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/file_io.h"
#include "swf/avm1/shared_object_format.h"
#include "swf/player/script_host.h"

namespace swf {

namespace {

constexpr std::size_t kMaxDataBytes = 4u << 20;

// A file name that only SharedObjectFileName made may be joined to the folder.
bool plainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

std::string sharedObjectFolderName(const std::string& movieUrl) {
  // The file's name without folder, query or extension, kept to letters and digits.
  std::string base = movieUrl.substr(0, movieUrl.find_first_of("?#"));
  base = base.substr(base.find_last_of("/\\") == std::string::npos ? 0 : base.find_last_of("/\\") + 1);
  base = base.substr(0, base.rfind('.'));
  std::string plain;
  for (char c : base) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (ok && plain.size() < 32) plain += c;
  }
  // FNV-1a over the whole address, letter case included.
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : movieUrl) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return (plain.empty() ? "movie" : plain) + "_" + hex;
}

std::uint32_t ScriptHost::loadData(const std::string& url, avm1::UrlMethod method, const std::string& variables) {
  PendingLoad load;
  load.data = true;
  return requestLoad(load, url, method, variables);
}

void ScriptHost::deliverData(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes) {
  std::optional<std::string> text;
  if (bytes && bytes->size() <= kMaxDataBytes) text.emplace(bytes->begin(), bytes->end());
  vm_->dataArrived(ticket, text);
  ++context_.changes;
}

std::uint32_t ScriptHost::loadClip(avm1::ClipId target, int level, const std::string& url) {
  if (!target && level < 0) return 0;
  PendingLoad load;
  load.target = target;
  load.level = level;
  load.clipLoader = true;
  return requestLoad(load, url, avm1::UrlMethod::None, "");
}

void ScriptHost::deliverClip(std::uint32_t ticket, const PendingLoad& load,
                             const std::optional<std::vector<std::uint8_t>>& bytes) {
  const auto size = bytes ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(bytes->size())) : std::nullopt;
  if (!bytes || !installMovie(load.target, load.level, *bytes)) {
    avm1::ClipLoadArrived(*vm_, ticket, std::nullopt);
    return;
  }
  avm1::ClipLoadArrived(*vm_, ticket, size);
  runQueue();  // the loaded movie's first frame runs before onLoadInit
  avm1::ClipLoadInitialized(*vm_, ticket);
}

std::optional<std::string> ScriptHost::readSharedObject(const std::string& fileName) {
  if (hooks.sharedObjectFolder.empty() || !plainFileName(fileName)) return std::nullopt;
  std::optional<std::string> bytes = ReadWholeFile(hooks.sharedObjectFolder + fileName);
  if (bytes && bytes->size() > avm1::kMaxSharedObjectBytes + 1024) return std::nullopt;
  return bytes;
}

bool ScriptHost::writeSharedObject(const std::string& fileName, const std::string& bytes) {
  if (hooks.sharedObjectFolder.empty() || !plainFileName(fileName)) return false;
  const std::string path = hooks.sharedObjectFolder + fileName;
  const ReplaceFileFunction replace = hooks.replaceFile ? hooks.replaceFile : &RenameOver;
  if (WriteFileAtomically(path, bytes, replace)) return true;
  // The folder is made when the movie first keeps something.
  return hooks.makeFolder && hooks.makeFolder(hooks.sharedObjectFolder) && WriteFileAtomically(path, bytes, replace);
}

void ScriptHost::removeSharedObject(const std::string& fileName) {
  if (hooks.sharedObjectFolder.empty() || !plainFileName(fileName)) return;
  std::remove((hooks.sharedObjectFolder + fileName).c_str());
}

void ScriptHost::viewResized(double width, double height) {
  if (width == viewWidth_ && height == viewHeight_) return;
  viewWidth_ = width;
  viewHeight_ = height;
  if (scaleMode() == ScaleMode::NoScale) vm_->broadcast("Stage", "onResize");
}

void ScriptHost::setStageScaleMode(const std::string& mode) {
  // A name the player does not know changes nothing, as in the authoring tool's player.
  if (std::optional<ScaleMode> known = parseScaleMode(mode)) scriptScaleMode_ = *known;
}

}  // namespace swf
