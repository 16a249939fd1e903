/*
 * Indexes the movie's character definitions by id when the dictionary is built, and reads each
 * into its usable form lazily, the first time a shape, font, sprite, button or edit text is asked
 * for. The constructor walks every frame's display tags twice. The first pass records each
 * definition, and each font-info tag, by the id in its first two bytes. The second pass attaches
 * button colour-transform and sound tags to buttons already indexed. Read forms live in the entry
 * until release drops those of shapes.
 */
#include "swf/player/dictionary.h"

#include "base/byte_reader.h"
#include "swf/format/edit_text.h"
#include "swf/format/text_reader.h"

namespace {

// Only ASCII A–Z are lowered; every other byte, including the bytes of UTF-8 sequences, is
// compared as it is.
std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

namespace swf {

namespace {

CharacterKind kindOfTag(std::uint16_t code) {
  // Code 37 is the edit text tag that shape() lays out with its initial text, so it counts as a
  // shape.
  if (isShapeTag(code) || isTextTag(code) || isMorphTag(code) || code == 37) return CharacterKind::Shape;
  if (isFontTag(code)) return CharacterKind::Font;
  switch (code) {
    case tag::DefineSprite: return CharacterKind::Sprite;
    case 7: case 34: return CharacterKind::Button;
    case 60: return CharacterKind::Video;
    // Bitmaps, sounds and binary data: characters with an id of their own that are not drawn
    // as themselves.
    case 6: case 14: case 20: case 21: case 35:
    case 36: case 87: case 90: case 91:
      return CharacterKind::Other;
  }
  return CharacterKind::None;
}

}  // namespace

Dictionary::Dictionary(const Movie& movie, const LoadOptions& options, const ShapeLimits& shapeLimits,
                       GlyphOutlines* systemFonts)
    : movie_(movie), options_(options), shapeLimits_(shapeLimits), systemFonts_(systemFonts),
      bitmaps_(movie), videos_(movie) {
  for (const Frame& f : movie.frames) {
    for (const Tag& t : f.displayTags) {
      // Font-info tags are kept by font id, the first one winning, and applied when that font is
      // read.
      if (isFontInfoTag(t.code) && t.length >= 2) {
        std::span<const std::uint8_t> p = movie.payload(t);
        fontInfo_.try_emplace(base::le16(p.data()), t);
        continue;
      }
      CharacterKind kind = kindOfTag(t.code);
      // Tags too short to hold an id are skipped.
      if (kind == CharacterKind::None || t.length < 2) continue;
      std::span<const std::uint8_t> p = movie.payload(t);
      std::uint16_t id = base::le16(p.data());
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
      // This pass runs after every definition is indexed. At most four extras are kept per button,
      // and later ones are ignored.
      Entry* e = find(base::le16(p.data()));
      if (e && e->kind == CharacterKind::Button && e->extras.size() < 4) e->extras.push_back(t);
    }
  }
}

const ButtonDefinition* Dictionary::button(std::uint16_t id) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Button) return nullptr;
  // read is set before reading, so a failed read leaves the button null and is not tried again.
  if (!e->read) {
    e->read = true;
    auto b = readButton(e->tag.code, movie_.payload(e->tag));
    if (b) {
      // Action offsets count from the start of the file image from here on.
      for (ButtonAction& a : b->actions) {
        // Adding the tag's payload offset moves offsets from the payload to the file image, e.g.
        // an action at 12 in a payload starting at 1000 becomes 1012.
        a.start += e->tag.payloadOffset();
        a.end += e->tag.payloadOffset();
      }
      // Extras apply in tag order; each colour transform overwrites every record's, so the last
      // one wins.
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

const render::Shape* Dictionary::shape(std::uint16_t id, std::uint16_t ratio) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Shape) return nullptr;
  const std::uint16_t code = e->tag.code;
  if (!e->read) {
    e->read = true;
    std::span<const std::uint8_t> payload = movie_.payload(e->tag);
    // A morph shape keeps its two ends and is built per ratio in morphed; other shapes are built
    // once.
    if (isMorphTag(code)) {
      auto morph = readMorphShape(code, payload, shapeLimits_);
      if (morph) e->morph = std::make_unique<MorphShape>(std::move(morph).value());
    } else if (code == 37) {
      // Edit texts show their initial text.
      auto edit = readEditText(payload);
      if (edit) {
        e->shape = std::make_unique<render::Shape>(layoutEditText(*edit, textFonts(), movie_.header.version));
      }
    } else {
      // A text looks up its fonts through this dictionary, which may read those fonts now.
      auto shape = isTextTag(code)
          ? readText(code, payload, [this](std::uint16_t f) { return font(f); },
                     shapeLimits_.maxEdges, systemFonts_, movie_.header.version)
          : readShape(code, payload, shapeLimits_);
      if (shape) e->shape = std::make_unique<render::Shape>(std::move(shape).value());
    }
  }
  if (e->morph) return morphed(*e, ratio);
  return e->shape.get();
}

const render::Shape* Dictionary::morphed(Entry& e, std::uint16_t ratio) {
  // A small most-recently-used cache: a hit moves to the front, and a miss evicts the back once
  // four ratios are kept. With 4, 3, 2, 1 cached and 5 asked for, 1 goes.
  for (auto it = e.morphed.begin(); it != e.morphed.end(); ++it) {
    if (it->first != ratio) continue;
    // splice relinks the node, so the shape is not copied.
    e.morphed.splice(e.morphed.begin(), e.morphed, it);
    return &e.morphed.front().second;
  }
  constexpr std::size_t kKeptRatios = 4;
  if (e.morphed.size() >= kKeptRatios) e.morphed.pop_back();
  e.morphed.emplace_front(ratio, morphAt(*e.morph, ratio));
  return &e.morphed.front().second;
}

const EditText* Dictionary::editText(std::uint16_t id) {
  Entry* e = find(id);
  // Only code 37 has an edit record. editRead is kept apart from read because shape() uses read
  // for the same entry's laid-out text.
  if (!e || e->tag.code != 37) return nullptr;
  if (!e->editRead) {
    e->editRead = true;
    if (auto edit = readEditText(movie_.payload(e->tag))) e->edit = std::make_unique<EditText>(std::move(edit).value());
  }
  return e->edit.get();
}

TextFonts Dictionary::textFonts() {
  TextFonts fonts;
  // The lambdas capture this, so the fonts handed out work only while the dictionary lives.
  fonts.byId = [this](std::uint16_t f) { return font(f); };
  fonts.byName = [this](std::string_view name, bool bold, bool italic) { return fontNamed(name, bold, italic); };
  fonts.system = systemFonts_;
  return fonts;
}

const Font* Dictionary::font(std::uint16_t id) {
  Entry* e = find(id);
  if (!e || e->kind != CharacterKind::Font) return nullptr;
  if (!e->read) {
    e->read = true;
    auto font = readFont(e->tag.code, movie_.payload(e->tag), shapeLimits_);
    if (font) {
      e->font = std::make_unique<Font>(std::move(font).value());
      auto info = fontInfo_.find(id);
      if (info != fontInfo_.end())
        applyFontInfo(*e->font, info->second.code, movie_.payload(info->second));
    }
  }
  return e->font.get();
}

const Font* Dictionary::fontNamed(std::string_view name, bool bold, bool italic) {
  const std::string wanted = ToLowerAscii(name);
  const Font* plain = nullptr;
  // Every font is read to learn its name. An exact style match returns at once; otherwise the
  // first font of that name met in the map's unordered iteration is returned.
  for (auto& [id, e] : entries_) {
    if (e.kind != CharacterKind::Font) continue;
    const Font* f = font(id);
    if (!f || ToLowerAscii(fontNameUtf8(*f, movie_.header.version)) != wanted) continue;
    if (f->bold == bold && f->italic == italic) return f;
    if (!plain) plain = f;
  }
  return plain;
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
  // Bitmaps and videos are released by id, whatever the entry's kind.
  bitmaps_.release(id);
  videos_.release(id);
  Entry* e = find(id);
  if (!e) return;
  // A sprite's timeline may still run in instances on the display list: only shapes go.
  if (e->kind == CharacterKind::Shape) {
    e->shape.reset();
    e->morph.reset();
    e->morphed.clear();
    // Clearing read makes the next shape call read the tag again.
    e->read = false;
  }
}

}  // namespace swf
