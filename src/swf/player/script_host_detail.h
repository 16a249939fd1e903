// What the script host's files share: units, clip event flags, and small helpers.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "swf/format/button.h"
#include "swf/player/display_list.h"
#include "swf/model/shape.h"

namespace swf::script_detail {

constexpr double kTwips = 20;
// Jobs one entry into the movie may run: what a runaway chain of gotos and new clips queues
// ends here.
constexpr std::size_t kMaxJobsPerRun = 1u << 16;
constexpr std::uint16_t kDoInitAction = 59, kExportAssets = 56;

// Clip event flags as a 32-bit little-endian number.
enum : std::uint32_t {
  kEvLoad = 0x01, kEvEnterFrame = 0x02, kEvUnload = 0x04, kEvMouseMove = 0x08,
  kEvMouseDown = 0x10, kEvMouseUp = 0x20, kEvKeyDown = 0x40, kEvKeyUp = 0x80,
  kEvData = 0x100, kEvPress = 0x400, kEvRelease = 0x800, kEvReleaseOutside = 0x1000,
  kEvRollOver = 0x2000, kEvRollOut = 0x4000, kEvDragOver = 0x8000, kEvDragOut = 0x10000,
  kEvKeyPress = 0x20000,
};

inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline bool startsWith(const std::string& s, const char* prefix) {
  return lower(s.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

// A matrix's linear part as scripts see it: scales in percent, signed so that a mirror shows
// as a negative x scale, and the turn of each axis in radians (they differ when skewed).
struct ScaleAndTurn {
  double xScale, yScale, xTurn, yTurn;
};

inline ScaleAndTurn decompose(const render::Matrix& m) {
  const bool mirrored = m.a * m.d - m.b * m.c < 0;
  return {std::hypot(m.a, m.b) * (mirrored ? -100 : 100), std::hypot(m.c, m.d) * 100,
          mirrored ? std::atan2(-m.b, -m.a) : std::atan2(m.b, m.a), std::atan2(-m.c, m.d)};
}

inline void compose(render::Matrix& m, const ScaleAndTurn& t) {
  m.a = t.xScale / 100 * std::cos(t.xTurn);
  m.b = t.xScale / 100 * std::sin(t.xTurn);
  m.c = -t.yScale / 100 * std::sin(t.yTurn);
  m.d = t.yScale / 100 * std::cos(t.yTurn);
}

// Degrees in (-180, 180], as _rotation reads.
inline double normalizedDegrees(double degrees) {
  degrees = std::fmod(degrees, 360);
  if (degrees > 180) degrees -= 360;
  else if (degrees <= -180) degrees += 360;
  return degrees;
}

// The values a script set, while the matrix is still the one they made.
inline const DisplayObject::ScriptedScale* keptScale(const DisplayObject* h) {
  if (!h || !h->scriptedScale) return nullptr;
  const DisplayObject::ScriptedScale& s = *h->scriptedScale;
  const render::Matrix& m = h->matrix;
  return m.a == s.a && m.b == s.b && m.c == s.c && m.d == s.d ? &s : nullptr;
}

// Key.getCode() numbers to the key numbers of button conditions.
inline std::uint8_t buttonKeyOf(int code, int ascii) {
  switch (code) {
    case 37: return 1;  case 39: return 2;  case 36: return 3;  case 35: return 4;
    case 45: return 5;  case 46: return 6;  case 8: return 8;   case 13: return 13;
    case 38: return 14; case 40: return 15; case 33: return 16; case 34: return 17;
    case 9: return 18;  case 27: return 19;
  }
  return ascii >= 32 && ascii < 128 ? static_cast<std::uint8_t>(ascii) : 0;
}

// The handler a button object answers a state change with.
inline const char* buttonHandlerOf(std::uint16_t condition) {
  switch (condition) {
    case kOverUpToOverDown: return "onPress";
    case kOverDownToOverUp: return "onRelease";
    case kOutDownToIdle: return "onReleaseOutside";
    case kIdleToOverUp: return "onRollOver";
    case kOverUpToIdle: return "onRollOut";
    case kOverDownToOutDown: return "onDragOut";
    case kOutDownToOverDown: return "onDragOver";
  }
  return nullptr;
}

// Grows `b` (empty while `any` is false) by the corners of `box` through `m`.
inline void growByBox(render::Bounds& b, bool& any, const render::Bounds& box, const render::Matrix& m) {
  for (render::Point c : {render::Point{box.xmin, box.ymin}, render::Point{box.xmax, box.ymin},
                          render::Point{box.xmin, box.ymax}, render::Point{box.xmax, box.ymax}}) {
    const render::Point q = m.apply(c);
    if (!any) {
      b = {q.x, q.y, q.x, q.y};
      any = true;
      continue;
    }
    b.xmin = std::min(b.xmin, q.x);
    b.ymin = std::min(b.ymin, q.y);
    b.xmax = std::max(b.xmax, q.x);
    b.ymax = std::max(b.ymax, q.y);
  }
}

}  // namespace swf::script_detail
