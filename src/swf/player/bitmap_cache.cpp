/*
 * Tracks which definition tag each bitmap id currently means and decodes it lazily on request.
 * beginDraw and endDraw bracket a draw: they mark the entries it used, then drop the least
 * recently drawn ones until the total fits the budget.
 */
#include "swf/player/bitmap_cache.h"

#include "base/byte_reader.h"
#include "swf/player/bitmap_reader.h"

namespace swf {

namespace {

// Reads the character id from the first two bytes; each caller checks that the tag length is at
// least two beforehand.
std::uint16_t definedId(const Movie& movie, const Tag& t) {
  std::span<const std::uint8_t> p = movie.payload(t);
  return base::le16(p.data());
}

}  // namespace

BitmapCache::BitmapCache(const Movie& movie, const codec::ImageLimits& limits)
    : movie_(movie), limits_(limits) {
  bool haveTables = false;
  for (const Frame& f : movie.frames) {
    for (const Tag& t : f.displayTags) {
      // Only the first JPEGTables counts; DefineBits tags decode against it.
      if (t.code == tag::JPEGTables && !haveTables) {
        jpegTables_ = movie.payload(t);
        haveTables = true;
      } else if (isBitmapTag(t.code) && t.length >= 2) {
        // try_emplace keeps the first definition of each id; later redefinitions take effect
        // through define.
        entries_.try_emplace(definedId(movie, t)).first->second.tag = t;
      }
    }
  }
}

void BitmapCache::define(const Tag& definition) {
  if (!isBitmapTag(definition.code) || definition.length < 2) return;
  Entry& e = entries_[definedId(movie_, definition)];
  // Meeting the very same tag again keeps the decoded picture.
  if (e.tag.offset == definition.offset && e.tag.code == definition.code) return;
  e.drop();
  e.tag = definition;
}

void BitmapCache::release(std::uint16_t id) {
  auto it = entries_.find(id);
  if (it != entries_.end()) it->second.drop();
}

const render::BitmapView* BitmapCache::bitmap(std::uint16_t id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  e.used = true;
  if (!e.tried) {
    e.tried = true;
    auto decoded = readBitmap(e.tag.code, movie_.payload(e.tag), jpegTables_, limits_);
    // This is called only when the decode succeeded, because value() needs a value.
    const auto bytes = [&] { return decoded.value().pixels.size() * sizeof(std::uint32_t); };
    // A refused or failed decode still leaves tried set, so this id returns nullptr until define
    // or release clears it.
    if (decoded && (!mayKeep_ || mayKeep_(bytes()))) {
      e.image = std::move(decoded).value();
      e.view = {e.image.pixels.data(), e.image.width, e.image.height,
                render::allOpaque(e.image.pixels.data(), e.image.pixels.size())};
    }
  }
  return e.view.pixels ? &e.view : nullptr;
}

void BitmapCache::beginDraw() {
  ++draws_;
  for (auto& [id, e] : entries_) e.used = false;
}

void BitmapCache::endDraw() {
  for (auto& [id, e] : entries_)
    if (e.used) e.lastDraw = draws_;
  std::size_t bytes = decodedBytes();
  // Entries the draw used, and entries not yet decoded, are never dropped; e.g. with a budget of 0
  // only the last draw's pictures stay.
  while (bytes > budget_) {
    Entry* oldest = nullptr;
    for (auto& [id, e] : entries_) {
      if (e.used || !e.tried) continue;
      if (!oldest || e.lastDraw < oldest->lastDraw) oldest = &e;
    }
    if (!oldest) break;  // what is left, the last draw used
    bytes -= oldest->image.pixels.size() * sizeof(std::uint32_t);
    oldest->drop();
  }
}

std::size_t BitmapCache::decodedBytes() const {
  std::size_t bytes = 0;
  for (const auto& [id, e] : entries_) bytes += e.image.pixels.size() * sizeof(std::uint32_t);
  return bytes;
}

std::size_t BitmapCache::decodedCount() const {
  std::size_t n = 0;
  for (const auto& [id, e] : entries_) n += e.view.pixels != nullptr;
  return n;
}

}  // namespace swf
