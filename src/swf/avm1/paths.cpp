// Target paths and variable names: slash paths ("/a/b:v", "../:v"), dot paths ("_root.a.v",
// "this.b") and plain names looked up along the scope chain.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool levelNumber(const std::string& lower, int& n) {
  // Accepts "_level" followed by one to six digits only; six digits keep n under a million, so the
  // int cannot overflow, and "_level07" gives 7.
  if (lower.rfind("_level", 0) != 0 || lower.size() == 6 || lower.size() > 12) return false;
  n = 0;
  for (std::size_t i = 6; i < lower.size(); ++i) {
    if (lower[i] < '0' || lower[i] > '9') return false;
    n = n * 10 + (lower[i] - '0');
  }
  return true;
}

bool plainName(const std::string& s) { return s.find_first_of(":/.") == std::string::npos; }

}  // namespace

ClipId Vm::resolvePathSegments(ClipId start, const std::string& path, bool& ok) {
  ok = true;
  ClipId current = start;
  std::size_t i = 0;
  // A leading '/' starts from the top of the current clip's parent chain, or from level 0 when
  // there is no current clip.
  if (!path.empty() && path[0] == '/') {
    while (current && host_.parent(current)) current = host_.parent(current);
    if (!current) current = host_.level(0);
    i = 1;
  }
  while (i < path.size()) {
    // Only a whole ".." segment climbs to the parent, and "..x" is read as an ordinary name;
    // having no parent ends the walk with ok false.
    if (path.compare(i, 2, "..") == 0 && (i + 2 == path.size() || path[i + 2] == '/')) {
      current = current ? host_.parent(current) : 0;
      i += 2;
      if (i < path.size()) ++i;
      if (!current) break;
      continue;
    }
    // '/' and '.' both separate segments, so "/a/b" and "a.b" walk the same way; empty segments
    // from "a//b" or a trailing separator are skipped.
    std::size_t stop = path.find_first_of("/.", i);
    if (stop == std::string::npos) stop = path.size();
    const std::string segment = path.substr(i, stop - i);
    i = stop < path.size() ? stop + 1 : stop;
    if (segment.empty()) continue;
    // Special names match in any letter case, while child names go to the host with
    // caseSensitive_.
    const std::string lower = lowerAscii(segment);
    int n;
    if (lower == "_root") {
      while (current && host_.parent(current)) current = host_.parent(current);
      if (!current) current = host_.level(0);
    } else if (lower == "_parent") {
      current = current ? host_.parent(current) : 0;
    } else if (levelNumber(lower, n)) {
      current = host_.level(n);
    } else if (lower == "this") {
      // stays
    } else {
      if (!current) break;
      ClipId next = host_.child(current, segment, caseSensitive_);
      if (!next) {
        // A variable of the clip may hold a clip: "a.b" where a = some clip.
        const Property* p = clipObject(current)->find(key(segment));
        next = p ? clipOf(p->value.asObject()) : 0;
      }
      current = next;
    }
    if (!current) break;
  }
  // For "../x" from a clip with no parent, current is 0 here, so the caller gets 0 with ok false.
  if (!current) ok = false;
  return current;
}

ClipId Vm::resolveTarget(ClipId base, const Value& target) {
  // An object target names its clip directly; anything else becomes a path string resolved from
  // base, which defaults to the running clip or level 0. An empty path means base itself, and a
  // path that fails gives 0.
  if (Object* o = target.asObject()) return clipOf(o);
  const std::string path = toString(target);
  if (!base) base = currentClip ? currentClip : host_.level(0);
  if (path.empty()) return base;
  bool ok;
  const ClipId c = resolvePathSegments(base, path, ok);
  return ok ? c : 0;
}

Value Vm::getVariable(const std::vector<Object*>& scope, Object* thisObj, ClipId target,
                      const std::string& path) {
  // Plain names hold no ':', '/' or '.'. Lookup order is this and _global in any case, then the
  // scope chain from its last entry back to its first, then _global's properties, then the target
  // clip's properties such as _root; a name found nowhere yields undefined.
  if (plainName(path)) {
    const std::string lower = lowerAscii(path);
    if (lower == "this") return thisObj ? Value(thisObj) : Value();
    if (lower == "_global") return Value(global_);
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
      if (*it && hasProperty(*it, path)) return get(*it, path);
    if (hasProperty(global_, path)) return get(global_, path);
    // _root, _parent and _levelN of the running clip even from code outside any clip.
    if (Object* clip = clipObject(target)) {
      bool found;
      Value v = getClipProperty(clip, path, found);
      if (found) return v;
    }
    return Value();
  }
  // The part before the last ':' is a target and the part after it a variable of that clip: "/a:v"
  // reads v on clip a, and ":v" reads v on target.
  const std::size_t colon = path.rfind(':');
  if (colon != std::string::npos) {
    const ClipId clip = colon == 0 ? target : resolveTarget(target, Value(path.substr(0, colon)));
    if (!clip) return Value();
    return get(clipObject(clip), path.substr(colon + 1));
  }
  // A slash path without a colon names a clip, and its value is that clip's object.
  if (path.find('/') != std::string::npos) {
    const ClipId clip = resolveTarget(target, Value(path));
    return clip ? Value(clipObject(clip)) : Value();
  }
  // Dot path: the first name is a variable, the rest are members.
  std::size_t dot = path.find('.');
  // For "_root.a.v" the first name "_root" goes through the plain-name lookup above, then members
  // a and v are read in turn with getMember.
  Value current = getVariable(scope, thisObj, target, path.substr(0, dot));
  while (dot != std::string::npos) {
    const std::size_t next = path.find('.', dot + 1);
    const std::string member = path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    current = getMember(current, member);
    dot = next;
  }
  return current;
}

void Vm::setVariable(const std::vector<Object*>& scope, Object* thisObj, ClipId target,
                     const std::string& path, Value v) {
  // Unlike getVariable, only the scope entries' own properties are checked here (find on the
  // object itself), last entry first; a name found nowhere is created on the first scope entry,
  // else on the target clip's object, else on _global.
  if (plainName(path)) {
    const std::string k = key(path);
    for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
      Object* o = *it;
      if (!o) continue;
      if (o->find(k)) {
        set(o, path, std::move(v));
        return;
      }
    }
    Object* home = scope.empty() ? nullptr : scope.front();
    if (!home) home = clipObject(target);
    set(home ? home : global_, path, std::move(v));
    return;
  }
  const std::size_t colon = path.rfind(':');
  if (colon != std::string::npos) {
    const ClipId clip = colon == 0 ? target : resolveTarget(target, Value(path.substr(0, colon)));
    if (clip) set(clipObject(clip), path.substr(colon + 1), std::move(v));
    return;
  }
  // Split at the last '/' or '.': "a.b.v" sets v on the value of a.b, "/x/y/v" sets v on clip
  // /x/y, and "/v" has an empty owner and so writes to the root.
  const std::size_t cut = path.find_last_of("/.");
  const std::string owner = path.substr(0, cut);
  const std::string name = path.substr(cut + 1);
  if (path[cut] == '/') {
    const ClipId clip = owner.empty() ? resolveTarget(target, Value("/")) : resolveTarget(target, Value(owner));
    if (clip) set(clipObject(clip), name, std::move(v));
    return;
  }
  Value holder = getVariable(scope, thisObj, target, owner);
  setMember(holder, name, std::move(v));
}

}  // namespace swf::avm1
