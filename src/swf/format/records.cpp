/*
 * Readers of the shared records. MATRIX, CXFORM and RECT each align before and after, so the next
 * field begins on a whole byte.
 */
#include "swf/format/records.h"

namespace swf {

model::Matrix readMatrix(BitReader& r) {
  r.align();
  model::Matrix m;
  if (r.flag()) {
    unsigned n = r.ub(5);
    // The scale and rotate-skew terms are 16.16 fixed point, so 98304 gives 1.5; the translation
    // stays in raw twips.
    m.a = r.sb(n) / 65536.0;
    m.d = r.sb(n) / 65536.0;
  }
  if (r.flag()) {
    unsigned n = r.ub(5);
    m.b = r.sb(n) / 65536.0;
    m.c = r.sb(n) / 65536.0;
  }
  unsigned n = r.ub(5);
  m.tx = r.sb(n);
  m.ty = r.sb(n);
  r.align();
  return m;
}

model::ColorTransform readColorTransform(BitReader& r, bool withAlpha) {
  r.align();
  model::ColorTransform t;
  // The add flag comes first in the bits, although its terms are read after the multiply terms.
  // Multipliers are 8.8, so 256 gives 1.0.
  bool hasAdd = r.flag();
  bool hasMult = r.flag();
  unsigned n = r.ub(4);
  if (hasMult) {
    t.mr = r.sb(n) / 256.0f;
    t.mg = r.sb(n) / 256.0f;
    t.mb = r.sb(n) / 256.0f;
    if (withAlpha) t.ma = r.sb(n) / 256.0f;
  }
  if (hasAdd) {
    t.ar = static_cast<float>(r.sb(n));
    t.ag = static_cast<float>(r.sb(n));
    t.ab = static_cast<float>(r.sb(n));
    if (withAlpha) t.aa = static_cast<float>(r.sb(n));
  }
  r.align();
  return t;
}

model::Rgba readRgb(BitReader& r) {
  model::Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  return c;
}

model::Rgba readRgba(BitReader& r) {
  model::Rgba c = readRgb(r);
  c.a = r.u8();
  return c;
}

model::Bounds readRect(BitReader& r) {
  r.align();
  unsigned n = r.ub(5);
  model::Bounds b;
  b.xmin = static_cast<float>(r.sb(n));
  b.xmax = static_cast<float>(r.sb(n));
  b.ymin = static_cast<float>(r.sb(n));
  b.ymax = static_cast<float>(r.sb(n));
  r.align();
  return b;
}

std::string readString(BitReader& r) {
  std::string s;
  // Stops when the data runs out, so a string missing its NUL never overruns.
  while (r.remaining() > 0) {
    char c = static_cast<char>(r.u8());
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

}  // namespace swf
