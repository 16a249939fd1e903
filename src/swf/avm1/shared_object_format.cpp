/*
 * Turns a SharedObject's data object into bytes and back, and builds the stored file name from the
 * object's name and local path. Writer walks values depth first, appending a tag byte and a body
 * for each, while path_ holds the objects being written so that cycles are cut. Reader parses the
 * same layout from a ByteReader and rejects any count larger than the bytes left. DecodeSharedData
 * applies members to the target object only once the whole input has parsed.
 */
#include "swf/avm1/shared_object_format.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_reader.h"
#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

constexpr std::string_view kMagic = "TLSO1\n";
constexpr int kMaxNesting = 64;
constexpr std::size_t kMaxNameBytes = 100;
constexpr std::size_t kMaxPathSegments = 8;

bool safeComponent(std::string_view s) {
  // Allows only ASCII letters, digits, '_', '-' and inner dots, at most 100 bytes, while bytes of
  // 0x80 and above pass unchecked; "a.b" passes, but ".x", "x.", "a..b" and "a/b" fail.
  if (s.empty() || s.size() > kMaxNameBytes || s == "." || s == ".." || s.front() == '.' || s.back() == '.') return false;
  for (unsigned char c : s) {
    if (c >= 0x80) continue;  // letters of GBK or UTF-8 names; no byte here is a separator
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return s.find("..") == std::string_view::npos;
}

void putU32(std::string& out, std::uint32_t v) {
  // Little-endian: 0x01020304 is written as bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putString(std::string& out, const std::string& s) {
  putU32(out, static_cast<std::uint32_t>(s.size()));
  out += s;
}

class Writer {
 public:
  explicit Writer(Vm& vm) : vm_(vm) {}
  std::string run(Object* data) {
    out_ = kMagic;
    value(Value(data), 0);
    return std::move(out_);
  }

 private:
  void value(const Value& v, int depth) {
    switch (v.type()) {
      case ValueType::Undefined: out_ += 'u'; return;
      case ValueType::Null: out_ += 'z'; return;
      case ValueType::Boolean: out_ += v.asBoolean() ? 't' : 'f'; return;
      case ValueType::Number: {
        out_ += 'n';
        const double d = v.asNumber();
        std::uint64_t bits;
        // The double's bit pattern is stored as-is, low byte first, and the reader copies the same
        // bits back, so NaN and infinities keep their exact bits.
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i) out_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
        return;
      }
      case ValueType::String: out_ += 's'; putString(out_, v.asString()); return;
      case ValueType::Object: break;
    }
    Object* o = v.asObject();
    bool onPath = false;
    // Only objects on the current path count as repeats: an object reached twice through different
    // members is written twice, while one that contains itself is written as null where it recurs.
    for (Object* p : path_) onPath = onPath || p == o;
    if (onPath || depth >= kMaxNesting) {
      out_ += 'z';
      return;
    }
    path_.push_back(o);
    if (o->kind == ObjectKind::Array) {
      out_ += 'a';
      // Iterates a copy, so the loop is unaffected if the array changes while nested values are
      // written; a function or clip element becomes undefined so later elements keep their
      // positions.
      const std::vector<Value> elements = o->elements;
      putU32(out_, static_cast<std::uint32_t>(elements.size()));
      for (const Value& e : elements) value(storable(e) ? e : Value(), depth + 1);
    } else {
      out_ += 'o';
      // Members are gathered before writing because their count comes first and must leave out
      // functions and clips, which are dropped entirely.
      std::vector<std::pair<std::string, Value>> members;
      for (const std::string& name : vm_.enumerate(o)) {
        Value m = vm_.get(o, name);
        if (storable(m)) members.emplace_back(name, std::move(m));
      }
      putU32(out_, static_cast<std::uint32_t>(members.size()));
      for (const auto& [name, m] : members) {
        putString(out_, name);
        value(m, depth + 1);
      }
    }
    path_.pop_back();
    // The size is checked only when an array or object finishes, not after each scalar, so the
    // output can grow past the limit by that much before vm_.abandon is called.
    if (out_.size() > vm_.limits().maxStringBytes) vm_.abandon("shared object too large");
  }
  static bool storable(const Value& v) {
    Object* o = v.asObject();
    return !o || (o->kind != ObjectKind::Function && o->kind != ObjectKind::Clip);
  }

  Vm& vm_;
  std::string out_;
  std::vector<Object*> path_;
};

class Reader {
 public:
  Reader(Vm& vm, std::string_view bytes)
      : vm_(vm), s_(bytes), in_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}
  // The stored top object's members, in order; false when the bytes are not a whole value.
  bool run(std::vector<std::pair<std::string, Value>>& members) {
    // The top value must be an object; its members are read at depth 1, as the writer wrote them,
    // and any bytes after the last member make the input invalid.
    if (s_.substr(0, kMagic.size()) != kMagic) return false;
    in_.skip(kMagic.size());
    if (take() != 'o') return false;
    std::uint32_t count;
    if (!u32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name;
      Value v;
      if (!string(name) || !value(v, 1)) return false;
      members.emplace_back(std::move(name), std::move(v));
    }
    return in_.atEnd();
  }

 private:
  char take() { return static_cast<char>(in_.u8()); }  // '\0' past the end
  // Example: a count of 1000 with 10 bytes left fails here, before any vector of 1000 values is
  // allocated.
  bool u32(std::uint32_t& v) {
    if (!in_.has(4)) return false;
    v = in_.u32();
    // Every element takes at least one byte: a count beyond what is left is a lie.
    return v <= in_.remaining();
  }
  bool string(std::string& out) {
    std::uint32_t n;
    if (!u32(n)) return false;
    // u32 already bounded n by the bytes left, so all n bytes are there to take.
    const std::span<const std::uint8_t> chars = in_.take(n);
    out.assign(reinterpret_cast<const char*>(chars.data()), chars.size());
    return true;
  }
  bool value(Value& out, int depth) {
    // Anything deeper than kMaxNesting fails; the writer replaces objects at depth 64 or more with
    // null, so the values it writes stay within this limit.
    if (depth > kMaxNesting) return false;
    switch (take()) {
      case 'u': out = Value(); return true;
      case 'z': out = Value::null(); return true;
      case 't': out = Value(true); return true;
      case 'f': out = Value(false); return true;
      case 'n': {
        if (!in_.has(8)) return false;
        // Low word first, matching the writer's byte order.
        const std::uint64_t low = in_.u32();
        const std::uint64_t bits = low | (std::uint64_t{in_.u32()} << 32);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        out = Value(d);
        return true;
      }
      case 's': {
        std::string str;
        if (!string(str)) return false;
        out = Value(std::move(str));
        return true;
      }
      case 'a': {
        std::uint32_t n;
        if (!u32(n)) return false;
        // The length goes to vm_.checkArrayLength before a vector of n values is allocated.
        vm_.checkArrayLength(n);
        std::vector<Value> elements(n);
        for (Value& e : elements)
          if (!value(e, depth + 1)) return false;
        out = Value(vm_.newArray(std::move(elements)));
        return true;
      }
      case 'o': {
        std::uint32_t n;
        if (!u32(n)) return false;
        Object* o = vm_.newObject();
        for (std::uint32_t i = 0; i < n; ++i) {
          std::string name;
          Value v;
          if (!string(name) || !value(v, depth + 1)) return false;
          vm_.set(o, name, std::move(v));
        }
        out = Value(o);
        return true;
      }
      default: return false;
    }
  }

  Vm& vm_;
  std::string_view s_;
  base::ByteReader in_;  // over s_
};

}  // namespace

// Example: name "save" with localPath "/a/b/" gives "a~b~save.sol", and "/" or "" gives
// "save.sol"; runs of '/' are skipped, more than eight segments fail, and a non-empty path must
// begin with '/'.
std::optional<std::string> SharedObjectFileName(std::string_view name, std::string_view localPath) {
  if (!safeComponent(name)) return std::nullopt;
  std::string file;
  std::size_t segments = 0;
  std::size_t pos = 0;
  // "/", "" and "/a/b" (a trailing '/' allowed); each segment is checked like a name.
  while (pos < localPath.size()) {
    if (localPath[pos] == '/') {
      ++pos;
      continue;
    }
    std::size_t end = localPath.find('/', pos);
    if (end == std::string_view::npos) end = localPath.size();
    const std::string_view segment = localPath.substr(pos, end - pos);
    if (!safeComponent(segment) || ++segments > kMaxPathSegments) return std::nullopt;
    file.append(segment).append("~");
    pos = end;
  }
  if (!localPath.empty() && localPath.front() != '/') return std::nullopt;
  return file.append(name).append(".sol");
}

std::string EncodeSharedData(Vm& vm, Object* data) { return Writer(vm).run(data); }

bool DecodeSharedData(Vm& vm, std::string_view bytes, Object* data) {
  std::vector<std::pair<std::string, Value>> members;
  if (!Reader(vm, bytes).run(members)) return false;
  // Members are applied only after the whole input has parsed, so a failed read leaves data
  // unchanged.
  for (auto& [name, v] : members) vm.set(data, name, std::move(v));
  return true;
}

}  // namespace swf::avm1
