// The script host: text fields as script objects, and the variables bound to them.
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

// --- text fields ---

namespace {

// The text an HTML text shows, without its tags: <br> and the end of a paragraph break the line.
std::string plainOfHtml(const std::string& html) {
  std::string out;
  // For example, "<P>a</P><P>b</P>" becomes "a\rb\r", and the final break is then dropped to leave
  // "a\rb".
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      std::size_t close = html.find('>', i);
      // A '<' with no closing '>' drops the rest of the text.
      if (close == std::string::npos) break;
      const std::string tag = lower(html.substr(i + 1, close - i - 1));
      // The whole tag text is compared, so a br or /p that carries attributes breaks nothing.
      if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p") out += '\r';
      i = close;
      continue;
    }
    if (html[i] == '&') {
      static const std::pair<const char*, char> entities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
      bool matched = false;
      // Entities match in any case. An unknown one keeps its '&' as a plain character.
      for (auto [name, c] : entities) {
        const std::size_t n = std::char_traits<char>::length(name);
        if (lower(html.substr(i, n)) == name) {
          out += c;
          // This is one less than the entity's length, because the loop adds the last step itself.
          i += n - 1;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out += html[i];
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// Only '<', '>' and '&' are escaped; quotes pass through unchanged.
std::string escapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

}  // namespace

// Names are matched in lower case only. A name this does not handle returns no value.
std::optional<avm1::Value> ScriptHost::textFieldGet(avm1::ClipId clip, const std::string& name) {
  TextField* f = findText(clip);
  if (!f) return std::nullopt;
  if ((name == "text" || name == "htmltext" || name == "length") && f->variableBound) {
    // The field shows its variable as it is now, not as it was at the last frame's end.
    const std::uint32_t owner = f->owner().id();
    const std::string variable = f->record().variable;
    // Reading the variable may run script, so the field is found again afterwards. If the field is
    // gone, the result is undefined.
    std::optional<std::string> value = vm_->clipVariableText(owner, variable);
    if (!(f = findText(clip))) return avm1::Value();
    std::string shown = value.value_or(std::string());
    // The text is written only when it differs from what the field already holds.
    if (shown != f->record().text) f->edit().text = std::move(shown);
  }
  const EditText& r = f->record();
  // This packs the color as 0xRRGGBB. For example, r 255, g 128, b 0 gives 16744448.
  auto rgb = [](render::Rgba c) { return static_cast<double>((c.r << 16) | (c.g << 8) | c.b); };
  if (name == "text") return avm1::Value(r.html ? plainOfHtml(r.text) : r.text);
  if (name == "htmltext") return avm1::Value(r.text);
  if (name == "html") return avm1::Value(r.html);
  if (name == "textcolor") return avm1::Value(rgb(r.color));
  // An empty variable name reads as null.
  if (name == "variable") return r.variable.empty() ? avm1::Value::null() : avm1::Value(r.variable);
  if (name == "multiline") return avm1::Value(r.multiline);
  if (name == "wordwrap") return avm1::Value(r.wordWrap);
  if (name == "password") return avm1::Value(r.password);
  if (name == "type") return avm1::Value(r.readOnly ? "dynamic" : "input");
  // A maxLength of zero reads as null.
  if (name == "maxchars") return r.maxLength ? avm1::Value(static_cast<double>(r.maxLength)) : avm1::Value::null();
  if (name == "selectable") return avm1::Value(!r.noSelect);
  if (name == "border") return avm1::Value(f->border);
  if (name == "background") return avm1::Value(f->background);
  if (name == "bordercolor") return avm1::Value(static_cast<double>(f->borderColor));
  if (name == "backgroundcolor") return avm1::Value(static_cast<double>(f->backgroundColor));
  if (name == "length") {
    const std::string plain = r.html ? plainOfHtml(r.text) : r.text;
    // The length counts characters of the shown, tagless text in the VM's encoding, not bytes.
    return avm1::Value(static_cast<double>(avm1::CharCount(plain, vm_->encoding())));
  }
  return std::nullopt;
}

// This returns true for every name it handles, even when the value leaves the field unchanged.
bool ScriptHost::textFieldSet(avm1::ClipId clip, const std::string& name, const avm1::Value& v) {
  TextField* f = findText(clip);
  if (!f) return false;
  auto color = [&] {
    const double n = vm_->toNumber(v);
    // The value is truncated and its low 24 bits are kept, so -1 gives 16777215. A non-finite
    // value gives 0.
    return std::isfinite(n) ? static_cast<std::uint32_t>(static_cast<std::int64_t>(n)) & 0xFFFFFF : 0u;
  };
  if (name == "text" || name == "htmltext") {
    std::string text = vm_->toString(v);
    // Text written into an HTML field is escaped, so its tags show as written.
    if (f->record().html && name == "text") text = escapeHtml(text);
    // Unchanged text returns here, so the bound variable is not written again.
    if (text == f->record().text) return true;
    f->edit().text = text;
    // A bound variable follows what a script writes into its field.
    if (!f->record().variable.empty()) {
      const std::string variable = f->record().variable;
      const std::uint32_t owner = f->owner().id();
      vm_->setClipVariable(owner, variable, avm1::Value(text));
    }
    return true;
  }
  if (name == "textcolor") {
    const std::uint32_t c = color();
    f->edit().color = {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                       static_cast<std::uint8_t>(c), 255};
    return true;
  }
  if (name == "variable") {
    f->edit().variable = v.isUndefined() || v.isNull() ? std::string() : vm_->toString(v);
    // Clearing variableBound makes the next syncTextFields treat the new name as a fresh binding.
    f->variableBound = false;
    return true;
  }
  if (name == "html") { f->edit().html = vm_->toBoolean(v); return true; }
  if (name == "multiline") { f->edit().multiline = vm_->toBoolean(v); return true; }
  if (name == "wordwrap") { f->edit().wordWrap = vm_->toBoolean(v); return true; }
  if (name == "password") { f->edit().password = vm_->toBoolean(v); return true; }
  if (name == "type") {
    const std::string type = lower(vm_->toString(v));
    // Any other type string is ignored but still counts as handled.
    if (type == "input" || type == "dynamic") f->edit().readOnly = type == "dynamic";
    return true;
  }
  if (name == "maxchars") {
    const double n = vm_->toNumber(v);
    // Values below 1 or non-finite store 0. Others are capped at 65535 and truncated, so 3.7
    // stores 3.
    f->edit().maxLength = std::isfinite(n) && n >= 1 ? static_cast<std::uint16_t>(std::min(n, 65535.0)) : 0;
    return true;
  }
  if (name == "selectable") { f->edit().noSelect = !vm_->toBoolean(v); return true; }
  if (name == "border") { f->border = vm_->toBoolean(v); ++context_.changes; return true; }
  if (name == "background") { f->background = vm_->toBoolean(v); ++context_.changes; return true; }
  if (name == "bordercolor") { f->borderColor = color(); ++context_.changes; return true; }
  if (name == "backgroundcolor") { f->backgroundColor = color(); ++context_.changes; return true; }
  // Writing length changes nothing but still reports the name as handled.
  return name == "length";  // read-only
}

// This runs every bound field against its variable. On its first binding, a field gives a missing
// variable its own text. After that, the variable's text always replaces the field's.
void ScriptHost::syncTextFields() {
  std::vector<std::uint32_t> bound;
  // The ids are copied first, since reading variables may change context_.texts.
  for (auto& [id, f] : context_.texts)
    if (!f->record().variable.empty()) bound.push_back(id);
  for (std::uint32_t id : bound) {
    // Reading a variable may run a script (a getter), which may remove fields: look each up again.
    TextField* f = findText(id);
    if (!f) continue;
    const std::uint32_t owner = f->owner().id();
    const std::string variable = f->record().variable;
    std::optional<std::string> value = vm_->clipVariableText(owner, variable);
    if (!(f = findText(id))) continue;
    if (!f->variableBound) {
      f->variableBound = true;
      // A field whose variable does not exist yet gives it its first text.
      if (!value) {
        const std::string text = f->record().text;
        // Seeding skips the text update below, so the field keeps its text this pass.
        vm_->setClipVariable(owner, variable, avm1::Value(text));
        continue;
      }
    }
    // A variable that vanished after binding empties the field.
    std::string shown = value.value_or(std::string());
    if (shown != f->record().text) f->edit().text = std::move(shown);
  }
}

void ScriptHost::trace(const std::string& text) {
  // Without a trace hook, the text is dropped.
  if (hooks.trace) hooks.trace(text);
}

}  // namespace swf
