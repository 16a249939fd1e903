// The movie's bitmaps as the renderer asks for them: each decoded on first use and kept while
// it fits a byte budget. An id may be defined again further on (movies of video frames free and
// redefine one id per frame): the definition last met on the timeline counts, and meeting a new
// one, or FreeCharacter, drops the decoded picture. Past the budget, the pictures drawn least
// recently go first, never one the last draw used: a bitmap that blinks is not decoded again
// and again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

#include "swf/codec/image.h"
#include "swf/format/movie.h"
#include "swf/render/bitmap.h"

namespace swf {

class BitmapCache : public render::BitmapSource {
 public:
  // Finds the first definition of every bitmap id, and the movie's JPEGTables.
  explicit BitmapCache(const Movie& movie, const codec::ImageLimits& limits = {});

  // A bitmap definition tag met on the timeline: the id now means this tag.
  void define(const Tag& definition);
  // FreeCharacter: the decoded picture goes; a later use decodes the definition again.
  void release(std::uint16_t id);

  // The picture with this id, decoded now if it is not yet; nullptr when there is no such
  // bitmap or it cannot be decoded (a failed decode is not retried until the id is redefined).
  const render::BitmapView* bitmap(std::uint16_t id) const override;

  // Around a draw: at its end, pictures it did not ask for are dropped, least recently used
  // first, until the decoded ones fit the budget.
  void beginDraw();
  void endDraw();

  // Lets go of every decoded picture (decoded again when next drawn).
  void dropAll() {
    for (auto& [id, e] : entries_) e.drop();
  }
  // Bytes of decoded pixels kept between draws; 0 keeps only what the last draw used.
  void setBudget(std::size_t bytes) { budget_ = bytes; }
  std::size_t decodedCount() const;
  // The bytes of the pictures held decoded now.
  std::size_t decodedBytes() const;
  // Asked with the size of each picture just decoded: false lets it go (the bitmap then draws
  // nothing until it is redefined), as when the movie's memory budget has no room for it.
  void setMemoryGate(std::function<bool(std::size_t bytes)> mayKeep) { mayKeep_ = std::move(mayKeep); }

 private:
  struct Entry {
    Tag tag;
    bool tried = false;  // decoded, or failed to
    bool used = false;   // asked for since beginDraw
    std::uint64_t lastDraw = 0;  // the draw that last asked for it
    codec::Image image;
    render::BitmapView view;
    void drop() {
      tried = false;
      image = {};
      view = {};
    }
  };

  const Movie& movie_;
  codec::ImageLimits limits_;
  std::span<const std::uint8_t> jpegTables_;
  mutable std::unordered_map<std::uint16_t, Entry> entries_;
  std::size_t budget_ = 64u << 20;
  std::uint64_t draws_ = 0;
  std::function<bool(std::size_t)> mayKeep_;
};

}  // namespace swf
