// The movie's characters by id. Definitions are found once when the movie is loaded; each is
// read from its tag the first time something uses it, and FreeCharacter lets that form go.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "swf/format/button.h"
#include "swf/format/edit_text.h"
#include "swf/format/font_reader.h"
#include "swf/format/morph_reader.h"
#include "swf/format/movie.h"
#include "swf/format/shape_reader.h"
#include "swf/format/system_fonts.h"
#include "swf/player/bitmap_cache.h"
#include "swf/player/video_streams.h"
#include "swf/model/shape.h"

namespace swf {

// Shape covers everything drawn as one: shapes, static texts and morph shapes.
enum class CharacterKind : std::uint8_t { None, Shape, Sprite, Font, Button, Video, Other };

class Dictionary {
 public:
  // Texts in device fonts, and edit texts without outlines, draw through `systemFonts` (which
  // must outlive the dictionary); without it they draw nothing.
  Dictionary(const Movie& movie, const LoadOptions& options, const ShapeLimits& shapeLimits,
             GlyphOutlines* systemFonts = nullptr);

  CharacterKind kind(std::uint16_t id) const;
  // The shape or sprite with this id, read on first use; nullptr when the id is not one, or its
  // tag cannot be read. A morph shape is drawn at `ratio` (its last few ratios are kept).
  const render::Shape* shape(std::uint16_t id, std::uint16_t ratio = 0);
  const Font* font(std::uint16_t id);
  // The font of this name (UTF-8, any letter case), in the style asked for when there is one.
  const Font* fontNamed(std::string_view name, bool bold, bool italic);
  // The record of an edit text, read on first use; nullptr when the id is not one.
  const EditText* editText(std::uint16_t id);
  // The movie's fonts and the machine's, as text layout looks them up.
  TextFonts textFonts();
  const SpriteTimeline* sprite(std::uint16_t id);
  // A button with its DefineButtonCxform and DefineButtonSound applied.
  const ButtonDefinition* button(std::uint16_t id);
  // FreeCharacter: the read form is dropped; a later use reads the tag again.
  void release(std::uint16_t id);

  BitmapCache& bitmaps() { return bitmaps_; }
  const BitmapCache& bitmaps() const { return bitmaps_; }
  VideoStreams& videos() { return videos_; }

 private:
  struct Entry {
    Tag tag;
    CharacterKind kind = CharacterKind::None;
    bool read = false;  // tried already (a failed read is not retried)
    std::unique_ptr<render::Shape> shape;
    std::unique_ptr<SpriteTimeline> sprite;
    std::unique_ptr<Font> font;
    std::unique_ptr<MorphShape> morph;
    std::list<std::pair<std::uint16_t, render::Shape>> morphed;  // by ratio, latest first
    std::unique_ptr<ButtonDefinition> button;
    std::unique_ptr<EditText> edit;
    bool editRead = false;
    std::vector<Tag> extras;  // DefineButtonCxform and DefineButtonSound of a button
  };
  const render::Shape* morphed(Entry& e, std::uint16_t ratio);
  Entry* find(std::uint16_t id);

  const Movie& movie_;
  LoadOptions options_;
  ShapeLimits shapeLimits_;
  GlyphOutlines* systemFonts_ = nullptr;
  std::unordered_map<std::uint16_t, Entry> entries_;
  BitmapCache bitmaps_;
  VideoStreams videos_;
  std::unordered_map<std::uint16_t, Tag> fontInfo_;  // DefineFontInfo by font id
};

}  // namespace swf
