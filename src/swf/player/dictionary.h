// The movie's characters by id. Definitions are found once when the movie is loaded; each is
// read from its tag the first time something uses it, and FreeCharacter lets that form go.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "swf/format/button.h"
#include "swf/format/movie.h"
#include "swf/format/shape_reader.h"
#include "swf/render/shape.h"

namespace swf {

enum class CharacterKind : std::uint8_t { None, Shape, Sprite, Button, Other };

class Dictionary {
 public:
  Dictionary(const Movie& movie, const LoadOptions& options, const ShapeLimits& shapeLimits);

  CharacterKind kind(std::uint16_t id) const;
  // The shape or sprite with this id, read on first use; nullptr when the id is not one, or its
  // tag cannot be read.
  const render::Shape* shape(std::uint16_t id);
  const SpriteTimeline* sprite(std::uint16_t id);
  // A button with its DefineButtonCxform and DefineButtonSound applied.
  const ButtonDefinition* button(std::uint16_t id);
  // FreeCharacter: the read form is dropped; a later use reads the tag again.
  void release(std::uint16_t id);

 private:
  struct Entry {
    Tag tag;
    CharacterKind kind = CharacterKind::None;
    bool read = false;  // tried already (a failed read is not retried)
    std::unique_ptr<render::Shape> shape;
    std::unique_ptr<SpriteTimeline> sprite;
    std::unique_ptr<ButtonDefinition> button;
    std::vector<Tag> extras;  // DefineButtonCxform and DefineButtonSound of a button
  };
  Entry* find(std::uint16_t id);

  const Movie& movie_;
  LoadOptions options_;
  ShapeLimits shapeLimits_;
  std::unordered_map<std::uint16_t, Entry> entries_;
};

}  // namespace swf
