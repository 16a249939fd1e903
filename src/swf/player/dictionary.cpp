#include "swf/player/dictionary.h"

namespace swf {

namespace {

CharacterKind kindOfTag(std::uint16_t code) {
  if (isShapeTag(code)) return CharacterKind::Shape;
  switch (code) {
    case tag::DefineSprite: return CharacterKind::Sprite;
    case 7: case 34: return CharacterKind::Button;
    // Bitmaps, buttons, fonts, texts, sounds, morph shapes, video and binary data: characters
    // with an id of their own that nothing draws yet.
    case 6: case 10: case 11: case 14: case 20: case 21: case 33: case 35:
    case 36: case 37: case 46: case 48: case 60: case 75: case 84: case 87: case 90: case 91:
      return CharacterKind::Other;
  }
  return CharacterKind::None;
}

}  // namespace

Dictionary::Dictionary(const Movie& movie, const LoadOptions& options, const ShapeLimits& shapeLimits)
    : movie_(movie), options_(options), shapeLimits_(shapeLimits) {
  for (const Frame& f : movie.frames) {
    for (const Tag& t : f.displayTags) {
      CharacterKind kind = kindOfTag(t.code);
      if (kind == CharacterKind::None || t.length < 2) continue;
      std::span<const std::uint8_t> p = movie.payload(t);
      std::uint16_t id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
      Entry e;
      e.tag = t;
      e.kind = kind;
      entries_.try_emplace(id, std::move(e));  // the first definition of an id counts
    }
  }
  // What DefineButtonCxform (23) and DefineButtonSound (17) add to a button defined before.
  for (const Frame& f : movie.frames) {
    for (const Tag& t : f.displayTags) {
      if ((t.code != 23 && t.code != 17) || t.length < 2) continue;
      std::span<const std::uint8_t> p = movie.payload(t);
      Entry* e = find(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
      if (e && e->kind == CharacterKind::Button && e->extras.size() < 4) e->extras.push_back(t);
    }
  }
}

const ButtonDefinition* Dictionary::button(std::uint16_t id) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Button) return nullptr;
  if (!e->read) {
    e->read = true;
    auto b = readButton(e->tag.code, movie_.payload(e->tag));
    if (b) {
      // Action offsets count from the start of the file image from here on.
      for (ButtonAction& a : b->actions) {
        a.start += e->tag.payloadOffset();
        a.end += e->tag.payloadOffset();
      }
      for (const Tag& t : e->extras) {
        if (t.code == 17) {
          readButtonSound(movie_.payload(t), *b);
        } else if (auto c = readButtonCxform(movie_.payload(t))) {
          for (ButtonRecord& r : b->records) r.colorTransform = *c;
        }
      }
      e->button = std::make_unique<ButtonDefinition>(std::move(*b));
    }
  }
  return e->button.get();
}

Dictionary::Entry* Dictionary::find(std::uint16_t id) {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

CharacterKind Dictionary::kind(std::uint16_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? CharacterKind::None : it->second.kind;
}

const render::Shape* Dictionary::shape(std::uint16_t id) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Shape) return nullptr;
  if (!e->read) {
    e->read = true;
    auto shape = readShape(e->tag.code, movie_.payload(e->tag), shapeLimits_);
    if (shape) e->shape = std::make_unique<render::Shape>(std::move(shape).value());
  }
  return e->shape.get();
}

const SpriteTimeline* Dictionary::sprite(std::uint16_t id) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Sprite) return nullptr;
  if (!e->read) {
    e->read = true;
    auto sprite = readSprite(movie_, e->tag, options_);
    if (sprite) e->sprite = std::make_unique<SpriteTimeline>(std::move(sprite).value());
  }
  return e->sprite.get();
}

void Dictionary::release(std::uint16_t id) {
  Entry* e = find(id);
  if (!e) return;
  // A sprite's timeline may still run in instances on the display list: only shapes go.
  if (e->kind == CharacterKind::Shape) {
    e->shape.reset();
    e->read = false;
  }
}

}  // namespace swf
