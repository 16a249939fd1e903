// An edit text on a display list, as scripts see and change it: its record (bounds, colour,
// font, bound variable), the text it shows now, its box, and that text laid out again when it
// changed. Scripts name it by an id from the clips' own series.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/format/edit_text.h"
#include "swf/model/shape.h"

namespace swf {

struct DisplayObject;
struct PlayerContext;
class TimelineInstance;

class TextField {
 public:
  TextField(PlayerContext& context, TimelineInstance& owner, EditText record);
  ~TextField();
  TextField(const TextField&) = delete;
  TextField& operator=(const TextField&) = delete;

  std::uint32_t id() const { return id_; }
  TimelineInstance& owner() const { return owner_; }
  // The object of the owner's list that shows this field; nullptr once it left the list.
  DisplayObject* holder() const;

  // record().text is the text shown now, in the movie's encoding (HTML when record().html).
  const EditText& record() const { return record_; }
  // For a change: the text is laid out again before it is next drawn.
  EditText& edit();

  // The box drawn behind and around the text (createTextField's, or set by scripts).
  bool border = false, background = false;
  std::uint32_t borderColor = 0x000000, backgroundColor = 0xFFFFFF;
  // The bound variable has been read (or given the field's first text) once.
  bool variableBound = false;

  // The text in the movie's or the machine's fonts; laid out again only after a change.
  const render::Shape& layout(const TextFonts& fonts, std::uint8_t swfVersion);
  // Where a caret stands before each character of the text and after the last, from the last
  // layout (empty for HTML text).
  const std::vector<CaretStop>& caretStops() const { return caretStops_; }
  // The background and border; empty when neither is on.
  render::Shape box() const;

 private:
  PlayerContext& context_;
  TimelineInstance& owner_;
  std::uint32_t id_;
  EditText record_;
  render::Shape layout_;
  std::vector<CaretStop> caretStops_;
  bool laidOut_ = false;
};

}  // namespace swf
