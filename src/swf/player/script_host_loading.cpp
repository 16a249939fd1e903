// The script host: the outside world (addresses, loads of movies and variables, levels, time).
#include "swf/player/script_host.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <iterator>
#include <numbers>

#include "swf/avm1/data_loads.h"
#include "swf/format/bit_reader.h"
#include "swf/format/records.h"
#include "swf/player/button_instance.h"
#include "swf/player/movie_sound.h"
#include "swf/player/script_sound.h"
#include "swf/player/script_clock.h"
#include "swf/player/text_field.h"
#include "swf/render/renderer.h"
#include "swf/player/script_host_detail.h"

namespace swf {

using namespace script_detail;

// --- the outside world ---

void ScriptHost::getUrl(const std::string& url, const std::string&, avm1::UrlMethod, const std::string&) {
  // A movie opens web pages in the user's browser and nothing else: no scripts in a page,
  // no commands to the player.
  if (startsWith(url, "http://") || startsWith(url, "https://") || startsWith(url, "mailto:")) {
    if (hooks.openUrl) hooks.openUrl(url);
  }
}

namespace {

constexpr std::size_t kMaxPendingLoads = 16;
constexpr std::size_t kMaxLevels = 32;
constexpr std::size_t kMaxVariablesBytes = 1u << 20;

bool isWebAddress(const std::string& s) { return startsWith(s, "http://") || startsWith(s, "https://"); }

}  // namespace

std::optional<std::string> resolveLoadAddress(const std::string& movieFolder, const std::string& movieUrl,
                                              const std::string& url) {
  if (url.empty()) return std::nullopt;
  if (isWebAddress(url) || startsWith(url, "file:")) return url;
  // Any other scheme ("javascript:", "mailto:", "ftp://"...) is not ours to fetch; a drive
  // letter ("C:") is an absolute local path, which a movie may not reach.
  const std::size_t colon = url.find(':');
  if (colon != std::string::npos && url.find_first_of("/\\?") > colon) return std::nullopt;
  if (isWebAddress(movieUrl)) {
    std::string base = movieUrl.substr(0, movieUrl.find_first_of("?#"));
    if (url[0] == '/') {
      const std::size_t host = base.find('/', base.find("://") + 3);
      return (host == std::string::npos ? base : base.substr(0, host)) + url;
    }
    return base.substr(0, base.rfind('/') + 1) + url;
  }
  if (movieFolder.empty() || url[0] == '/' || url[0] == '\\') return std::nullopt;
  std::string path = url.substr(0, url.find('?'));
  for (char& c : path)
    if (c == '/') c = '\\';  // '/' is never the second byte of a GBK character
  return movieFolder + path;
}

std::uint32_t ScriptHost::requestLoad(const PendingLoad& load, const std::string& url, avm1::UrlMethod method,
                                      const std::string& query) {
  const bool progressive = load.netStream && hooks.fetchProgressive;
  if ((!progressive && !hooks.fetch) || pending_.size() >= kMaxPendingLoads) return 0;
  std::optional<std::string> address = resolveLoadAddress(hooks.movieFolder, hooks.movieUrl, url);
  if (!address) return 0;
  // Variables go along in the address of a web request; a file has no use for them.
  if (method != avm1::UrlMethod::None && !query.empty() && isWebAddress(*address))
    *address += (address->find('?') == std::string::npos ? "?" : "&") + query;
  const std::uint32_t ticket = nextTicket_++;
  pending_[ticket] = load;
  if (progressive) hooks.fetchProgressive(ticket, *address);
  else hooks.fetch(ticket, *address);
  return ticket;
}

void ScriptHost::loadMovie(avm1::ClipId target, int level, const std::string& url, avm1::UrlMethod method,
                           const std::string& variables) {
  if (!target && level < 0) return;
  requestLoad({false, target, level}, url, method, variables);
}

void ScriptHost::loadVariables(avm1::ClipId target, const std::string& url, avm1::UrlMethod method,
                               const std::string& variables) {
  if (!target) return;
  requestLoad({true, target, 0}, url, method, variables);
}

void ScriptHost::deliver(std::uint32_t ticket, const std::optional<std::vector<std::uint8_t>>& bytes) {
  auto it = pending_.find(ticket);
  if (it == pending_.end()) return;
  const PendingLoad load = it->second;
  pending_.erase(it);
  if (load.data) return deliverData(ticket, bytes);
  if (load.netStream) return deliverNetStream(load.netStream, ticket, bytes);
  if (load.clipLoader) return deliverClip(ticket, load, bytes);
  if (!bytes) return;  // a load that failed changes nothing
  if (load.variables) installVariables(load.target, *bytes);
  else installMovie(load.target, load.level, *bytes);
}

void ScriptHost::deliverPart(std::uint32_t ticket, std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
  auto it = pending_.find(ticket);
  if (it == pending_.end() || !it->second.netStream) return;
  deliverNetStreamPart(it->second.netStream, ticket, chunk, total);
}

void ScriptHost::deliverEnd(std::uint32_t ticket, bool complete) {
  auto it = pending_.find(ticket);
  if (it == pending_.end() || !it->second.netStream) return;
  const std::uint32_t stream = it->second.netStream;
  pending_.erase(it);
  deliverNetStreamEnd(stream, ticket, complete);
}

void ScriptHost::installVariables(avm1::ClipId target, const std::vector<std::uint8_t>& bytes) {
  TimelineInstance* t = find(target);
  if (!t) return;
  std::string text(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kMaxVariablesBytes)));
  // The text is in the movie's own encoding: the ANSI code page before version 6, UTF-8 from
  // 6 on, where a byte-order mark may lead (or the code page, when scripts set useCodepage).
  text = avm1::DecodeLoadedText(*vm_, std::move(text));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  vm_->setUrlEncodedVariables(target, text);
  if (!find(target)) return;
  runClipEvents(target, kEvData);
  if (find(target)) vm_->callClipMethod(target, "onData");
  ++context_.changes;
}

bool ScriptHost::installMovie(avm1::ClipId target, int level, std::vector<std::uint8_t> bytes) {
  TimelineInstance* t = target ? find(target) : nullptr;
  if (target && !t) return false;  // the clip went away meanwhile
  // Into level 0, or into the root itself: the movie replaces the player's.
  if ((!target && level == 0) || (t && t == root_)) {
    if (!swf::loadMovie(bytes, context_.loadOptions).ok()) return false;
    replacement_ = std::move(bytes);
    return true;
  }
  auto parsed = swf::loadMovie(bytes, context_.loadOptions);
  if (!parsed) return false;
  auto loaded = std::make_shared<LoadedMovie>(std::move(parsed).value(), context_.loadOptions, context_.shapeLimits,
                                              context_.systemFonts);
  loaded->sound = context_.sound;
  const std::uint32_t frames = std::max<std::uint32_t>(loaded->movie.totalFrames(), 1);
  if (context_.liveInstances >= context_.maxInstances) return false;
  if (!target || !t->holder()) {
    // A level (named by number, or by its root).
    if (t) {
      const int n = levelNumber(t->id());
      if (n <= 0) return false;
      level = n;
    }
    auto old = levels_.find(level);
    if (old == levels_.end() && levels_.size() >= kMaxLevels) return false;
    auto root = std::make_shared<TimelineInstance>(context_, loaded->movie, frames, 0, nullptr, loaded);
    if (old != levels_.end()) keepAlive_[old->second->id()] = old->second;
    levels_[level] = root;
    root->start();
    ++context_.changes;
    return true;
  }
  // Into a clip: the clip keeps its place, name and depth; the movie is what it plays now.
  TimelineInstance* parent = t->parent();
  if (!parent || parent->nesting() + 1 > context_.maxNesting) return false;
  auto root = std::make_shared<TimelineInstance>(context_, loaded->movie, frames, parent->nesting() + 1, parent, loaded);
  DisplayObject* h = t->holder();
  keepAlive_[t->id()] = h->sprite;
  root->setSlot(t->slot());
  t->leaveList();
  h->sprite = root;
  root->start();
  ++context_.changes;
  return true;
}

void ScriptHost::unloadMovie(avm1::ClipId target, int level) {
  TimelineInstance* t = target ? find(target) : nullptr;
  if (target && !t) return;
  if (t && !t->holder() && t != root_) {
    level = levelNumber(t->id());
    t = nullptr;
  }
  if (!t && level > 0) {
    auto it = levels_.find(level);
    if (it == levels_.end()) return;
    keepAlive_[it->second->id()] = it->second;  // its scripts may be running
    levels_.erase(it);
    ++context_.changes;
    return;
  }
  if (!t || t == root_) {
    if (level != 0 && t != root_) return;
    // Level 0 emptied: nothing shows and the root stops.
    std::vector<std::int32_t> depths;
    for (auto& [depth, object] : root_->displayList()) {
      if (object.sprite) keepAlive_[object.sprite->id()] = object.sprite;
      depths.push_back(depth);
    }
    for (std::int32_t depth : depths) root_->removeObject(depth);
    root_->playhead().stop();
    ++context_.changes;
    return;
  }
  // A clip: it stays, empty.
  DisplayObject* h = t->holder();
  auto empty = std::make_shared<TimelineInstance>(context_, empty_, 1, t->nesting(), t->parent());
  keepAlive_[t->id()] = h->sprite;
  empty->setSlot(t->slot());
  t->leaveList();
  h->sprite = empty;
  empty->start();
  ++context_.changes;
}

double ScriptHost::stageWidth() { return context_.movie.header.frameRect.width() / kTwips; }
double ScriptHost::stageHeight() { return context_.movie.header.frameRect.height() / kTwips; }

double ScriptHost::timeMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

void ScriptHost::seedRandom(std::uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over a state the generator can leave.
  seed += 0x9E3779B97F4A7C15ull;
  seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ull;
  seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBull;
  seed ^= seed >> 31;
  random_ = seed ? seed : 0x9E3779B97F4A7C15ull;
}

std::uint32_t ScriptHost::randomBits() {
  // xorshift64*: enough for games and effects.
  random_ ^= random_ >> 12;
  random_ ^= random_ << 25;
  random_ ^= random_ >> 27;
  return static_cast<std::uint32_t>((random_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double ScriptHost::dateNowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double ScriptHost::localOffsetMs(double utcMs) {
  const double offset = hooks.localOffsetMs ? hooks.localOffsetMs(utcMs) : systemLocalOffsetMs(utcMs);
  // No zone lies a day or more from UTC; anything else is a broken answer.
  return std::isfinite(offset) && std::fabs(offset) < 86400000.0 ? offset : 0;
}

}  // namespace swf
