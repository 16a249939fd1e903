// The script host: text typed into input fields. A press on an input field gives it the
// keyboard's focus (Selection's), a press elsewhere takes it from a field; typed characters
// go in at the caret, the editing keys move it or delete, and the field's onChanged hears of
// every change.
#include "swf/player/script_host.h"

#include "swf/player/script_host_detail.h"
#include "swf/player/text_editing.h"
#include "swf/player/text_field.h"

namespace swf {

using namespace script_detail;

TextField* ScriptHost::focusedInput() {
  TextField* f = findText(vm_->focusedClip());
  return f && !f->record().readOnly && f->holder() ? f : nullptr;
}

std::optional<ScriptHost::Caret> ScriptHost::caret() {
  const TextField* f = focusedInput();
  if (!f) return std::nullopt;
  return Caret{f, vm_->caretIndex()};
}

std::optional<avm1::ClipId> ScriptHost::inputFieldAtPointer() {
  std::optional<avm1::ClipId> found;
  for (auto& [id, f] : context_.texts) {
    const EditText& r = f->record();
    DisplayObject* h = f->holder();
    if (r.readOnly || r.noSelect || !h || !h->visible) continue;
    auto toField = (toStage(&f->owner()) * h->matrix).inverse();
    if (!toField) continue;
    const render::Point p = toField->apply({static_cast<float>(mouseX_), static_cast<float>(mouseY_)});
    if (p.x >= r.bounds.xmin && p.x <= r.bounds.xmax && p.y >= r.bounds.ymin && p.y <= r.bounds.ymax) found = id;
  }
  return found;
}

void ScriptHost::focusOnPress() {
  const std::optional<avm1::ClipId> field = inputFieldAtPointer();
  const avm1::ClipId focused = vm_->focusedClip();
  if (field) {
    if (*field == focused) return;
    ++context_.changes;  // the caret shows in its new field
    vm_->guarded("onSetFocus", [&] { vm_->focusClip(*field); });
    // The caret goes to the end of what the field holds.
    if (TextField* f = focusedInput()) {
      const std::string text = f->record().text;
      vm_->setCaretIndex(avm1::CharCount(text, vm_->encoding()));
    }
  } else if (focused && findText(focused)) {
    ++context_.changes;  // the caret goes
    vm_->guarded("onKillFocus", [&] { vm_->focusClip(0); });
  }
}

void ScriptHost::editFocused(const std::function<bool(TextEditing&)>& edit) {
  TextField* f = focusedInput();
  if (!f) return;
  const avm1::ClipId clip = f->id();
  TextEditing editing;
  if (std::optional<avm1::Value> text = textFieldGet(clip, "text")) editing.text = vm_->toString(*text);
  if (!(f = focusedInput())) return;  // reading a bound variable ran a script
  editing.caret = vm_->caretIndex();
  editing.encoding = vm_->encoding();
  editing.multiline = f->record().multiline;
  editing.maxChars = f->record().maxLength;
  const std::size_t caretBefore = editing.caret;
  const bool changed = edit(editing);
  vm_->setCaretIndex(editing.caret);
  if (editing.caret != caretBefore) ++context_.changes;  // the caret is drawn elsewhere
  if (!changed) return;
  textFieldSet(clip, "text", avm1::Value(editing.text));
  ++context_.changes;
  vm_->guarded("onChanged", [&] {
    if (avm1::Object* field = vm_->clipObject(clip)) vm_->callMethod(field, "onChanged", {avm1::Value(field)});
  });
}

void ScriptHost::typeText(const std::string& ansi) {
  const std::string typed = typedTextForMovie(ansi, vm_->encoding());
  editFocused([&](TextEditing& e) { return e.insert(typed); });
}

}  // namespace swf
