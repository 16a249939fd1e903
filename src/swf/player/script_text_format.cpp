// TextFormat on text fields: one format for the whole field. Size, colour, alignment, margins,
// indent, leading, the font name, bold, italic and underline change the field's record and so
// its layout; the link is kept and answered.
#include <cmath>

#include "swf/player/script_host.h"
#include "swf/player/text_field.h"

namespace swf {

namespace {

constexpr double kTwips = 20;

// Pixels to twips, rounded and clamped to the uint16 range: -1 gives 0, 4000 pixels gives 80000
// and is clamped to 65535.
std::uint16_t twips(double pixels) {
  return static_cast<std::uint16_t>(std::clamp(std::lround(pixels * kTwips), 0L, 65535L));
}

}  // namespace

// The kept script-only values (font, flags, link) come first; the layout values are then read from
// the record, so they always match the field. A height of 240 twips reports size 12.
std::optional<avm1::TextFieldFormat> ScriptHost::textFieldFormat(avm1::ClipId clip) {
  TextField* f = findText(clip);
  if (!f) return std::nullopt;
  const EditText& r = f->record();
  avm1::TextFieldFormat out;
  auto kept = formatExtras_.find(clip);
  if (kept != formatExtras_.end()) out = kept->second;
  out.size = r.height / kTwips;
  // The colour is packed as 0xRRGGBB, with alpha left out.
  out.color = (static_cast<std::uint32_t>(r.color.r) << 16) | (r.color.g << 8) | r.color.b;
  static const char* const kAligns[] = {"left", "right", "center", "justify"};
  // Masking with 3 keeps the index among the four names.
  out.align = kAligns[static_cast<int>(r.align) & 3];
  out.leftMargin = r.leftMargin / kTwips;
  out.rightMargin = r.rightMargin / kTwips;
  out.indent = r.indent / kTwips;
  out.leading = r.leading / kTwips;
  // Values never set read as false or an empty string, not as undefined.
  if (!out.bold) out.bold = false;
  if (!out.italic) out.italic = false;
  if (!out.underline) out.underline = false;
  if (!out.url) out.url = "";
  if (!out.target) out.target = "";
  return out;
}

// Only the values present in f change; the rest of the record stays as it was.
bool ScriptHost::setTextFieldFormat(avm1::ClipId clip, const avm1::TextFieldFormat& f) {
  TextField* field = findText(clip);
  if (!field) return false;
  EditText& r = field->edit();
  if (f.size) r.height = twips(*f.size);
  if (f.color) r.color = render::Rgba{static_cast<std::uint8_t>(*f.color >> 16), static_cast<std::uint8_t>(*f.color >> 8),
                                      static_cast<std::uint8_t>(*f.color), 255};
  if (f.align) {
    r.align = *f.align == "right" ? TextAlign::Right
              : *f.align == "center" ? TextAlign::Center
              : *f.align == "justify" ? TextAlign::Justify
                                      : TextAlign::Left;
  }
  if (f.leftMargin) r.leftMargin = twips(*f.leftMargin);
  if (f.rightMargin) r.rightMargin = twips(*f.rightMargin);
  // A negative indent becomes 0, because the record stores it unsigned.
  if (f.indent) r.indent = static_cast<std::uint16_t>(twips(std::max(0.0, *f.indent)));
  // Leading may be negative, so it is clamped to the int16 range and not to twips().
  if (f.leading) r.leading = static_cast<std::int16_t>(std::clamp(std::lround(*f.leading * kTwips), -32768L, 32767L));
  // The entry is created even when f carries none of the kept values.
  avm1::TextFieldFormat& kept = formatExtras_[clip];
  if (f.font) kept.font = f.font, r.face = *f.font;
  if (f.bold) kept.bold = f.bold, r.bold = *f.bold;
  if (f.italic) kept.italic = f.italic, r.italic = *f.italic;
  if (f.underline) kept.underline = f.underline, r.underline = *f.underline;
  if (f.url) kept.url = f.url;
  if (f.target) kept.target = f.target;
  ++context_.changes;
  return true;
}

}  // namespace swf
