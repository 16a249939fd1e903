// Follows the structure of the LZMA SDK's small reference decoder (LzmaSpec.cpp, public
// domain, Igor Pavlov): a range decoder, adaptive binary probabilities, bit trees for literals,
// lengths and distances, and the 12-state machine of literal/match/rep history.
#include "swf/format/lzma_decoder.h"

#include <algorithm>
#include <array>
#include <limits>

namespace swf::lzma {
namespace {

using Prob = std::uint16_t;
// Probabilities are 11-bit fractions of 2048; kProbInit is 1024, an even chance.
constexpr unsigned kNumBitModelTotalBits = 11;
constexpr unsigned kNumMoveBits = 5;
constexpr Prob kProbInit = 1u << (kNumBitModelTotalBits - 1);
// Range is renormalized whenever it falls below 2^24.
constexpr std::uint32_t kTopValue = 1u << 24;
constexpr unsigned kNumStates = 12;
constexpr unsigned kNumPosBitsMax = 4;
constexpr unsigned kNumLenToPosStates = 4;
constexpr unsigned kNumAlignBits = 4;
constexpr unsigned kStartPosModelIndex = 4;
constexpr unsigned kEndPosModelIndex = 14;
// 1 << 7 = 128: distances below this are coded with the pos models, larger ones with direct bits
// plus align.
constexpr unsigned kNumFullDistances = 1u << (kEndPosModelIndex >> 1);
constexpr unsigned kMatchMinLen = 2;
// The longest length code is 16 + 255 = 271; adding kMatchMinLen gives 273.
constexpr unsigned kMatchMaxLen = 273;

// Input past the end reads as zero and sets overrun; the main loop checks it once per symbol.
class RangeDecoder {
 public:
  explicit RangeDecoder(std::span<const std::uint8_t> in) : in_(in) {}

  // The first byte must be zero, and the next four fill code_. A code equal to the initial range
  // (all four bytes 0xFF) is refused.
  bool init() {
    bool firstZero = next() == 0;
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | next();
    return firstZero && code_ != range_;
  }

  unsigned bit(Prob& p) {
    // Splits range in proportion p/2048. A 0 raises p by (2048 − p)/32, a 1 lowers it by p/32;
    // from 1024, a 0 gives 1056.
    std::uint32_t bound = (range_ >> kNumBitModelTotalBits) * p;
    unsigned b;
    if (code_ < bound) {
      p = static_cast<Prob>(p + (((1u << kNumBitModelTotalBits) - p) >> kNumMoveBits));
      range_ = bound;
      b = 0;
    } else {
      p = static_cast<Prob>(p - (p >> kNumMoveBits));
      code_ -= bound;
      range_ -= bound;
      b = 1;
    }
    normalize();
    return b;
  }

  std::uint32_t directBits(unsigned n) {
    std::uint32_t res = 0;
    while (n--) {
      range_ >>= 1;
      code_ -= range_;
      // t is all ones when the subtraction went negative (bit 0) and zero otherwise. Adding range
      // & t undoes the subtraction, and t + 1 is 0 or 1 respectively.
      std::uint32_t t = 0u - (code_ >> 31);
      code_ += range_ & t;
      // After the restore, code must stay below range; equality flags the stream.
      if (code_ == range_) corrupted_ = true;
      normalize();
      res = (res << 1) + (t + 1);
    }
    return res;
  }

  bool overrun() const { return overrun_; }
  bool corrupted() const { return corrupted_; }

 private:
  std::uint8_t next() {
    if (pos_ < in_.size()) return in_[pos_++];
    overrun_ = true;
    return 0;
  }
  // Shifts in one byte when range drops below 2^24; past the end, next() supplies zeros and sets
  // overrun.
  void normalize() {
    if (range_ < kTopValue) {
      range_ <<= 8;
      code_ = (code_ << 8) | next();
    }
  }

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::uint32_t range_ = 0xFFFFFFFFu;
  std::uint32_t code_ = 0;
  bool overrun_ = false;
  bool corrupted_ = false;
};

template <unsigned NumBits>
struct BitTree {
  // Node m lives at probs[m], for m from 1 to 2^N − 1; entry 0 is unused.
  std::array<Prob, 1u << NumBits> probs;
  BitTree() { probs.fill(kProbInit); }
  unsigned decode(RangeDecoder& rc) {
    unsigned m = 1;
    // Example with 3 bits, decoding 1,0,1: m goes 1→3→6→13, and 13 − 8 = 5.
    for (unsigned i = 0; i < NumBits; ++i) m = (m << 1) + rc.bit(probs[m]);
    return m - (1u << NumBits);
  }
  unsigned reverseDecode(RangeDecoder& rc) { return reverse(probs.data(), NumBits, rc); }

  // Lowest bit first, with the same node numbering; used for distance tails and the align bits.
  static unsigned reverse(Prob* probs, unsigned numBits, RangeDecoder& rc) {
    unsigned m = 1, symbol = 0;
    for (unsigned i = 0; i < numBits; ++i) {
      unsigned b = rc.bit(probs[m]);
      m = (m << 1) + b;
      symbol |= b << i;
    }
    return symbol;
  }
};

struct LenDecoder {
  Prob choice = kProbInit, choice2 = kProbInit;
  std::array<BitTree<3>, 1u << kNumPosBitsMax> low, mid;
  BitTree<8> high;
  // Codes 0–7 come from a per-posState low tree, 8–15 from mid, and 16–271 from the shared high
  // tree; the caller adds kMatchMinLen.
  unsigned decode(RangeDecoder& rc, unsigned posState) {
    if (rc.bit(choice) == 0) return low[posState].decode(rc);
    if (rc.bit(choice2) == 0) return 8 + mid[posState].decode(rc);
    return 16 + high.decode(rc);
  }
};

struct Model {
  // 0x300 = 3 × 256 probabilities per literal context: the plain tree plus two trees chosen by the
  // match bit. There are 2^(lc+lp) contexts.
  std::vector<Prob> literal;
  std::array<BitTree<6>, kNumLenToPosStates> posSlot;
  // 1 + 128 − 14 = 115 entries.
  std::array<Prob, 1 + kNumFullDistances - kEndPosModelIndex> pos;
  BitTree<kNumAlignBits> align;
  // Indexed by state × 16 + posState.
  std::array<Prob, kNumStates << kNumPosBitsMax> isMatch, isRep0Long;
  std::array<Prob, kNumStates> isRep, isRepG0, isRepG1, isRepG2;
  LenDecoder len, repLen;

  explicit Model(unsigned lcPlusLp) : literal(std::size_t{0x300} << lcPlusLp, kProbInit) {
    pos.fill(kProbInit);
    isMatch.fill(kProbInit);
    isRep0Long.fill(kProbInit);
    isRep.fill(kProbInit);
    isRepG0.fill(kProbInit);
    isRepG1.fill(kProbInit);
    isRepG2.fill(kProbInit);
  }

  std::uint32_t decodeDistance(RangeDecoder& rc, unsigned len) {
    // len here comes before kMatchMinLen is added, so lengths 2, 3 and 4 each get their own slot
    // model and longer ones share the last.
    unsigned lenState = std::min(len, kNumLenToPosStates - 1);
    unsigned slot = posSlot[lenState].decode(rc);
    // Slots 0–3 are the distance itself.
    if (slot < kStartPosModelIndex) return slot;
    // Example: slot 9 has 3 extra bits and base (2|1) << 3 = 24, so it covers distances 24–31.
    unsigned numDirectBits = (slot >> 1) - 1;
    std::uint32_t dist = (2u | (slot & 1u)) << numDirectBits;
    if (slot < kEndPosModelIndex) {
      // Index dist - slot (at most 113) plus tree positions below 1 << numDirectBits stays
      // within the 115 entries of pos.
      dist += BitTree<1>::reverse(pos.data() + dist - slot, numDirectBits, rc);
    } else {
      // From slot 14, the middle bits are coded without probabilities and the low 4 through the
      // align tree.
      dist += rc.directBits(numDirectBits - kNumAlignBits) << kNumAlignBits;
      dist += align.reverseDecode(rc);
    }
    return dist;
  }
};

}  // namespace

Status decode(std::span<const std::uint8_t> props, std::span<const std::uint8_t> in,
              std::size_t outLimit, std::vector<std::uint8_t>& out) {
  // props[0] = (pb × 5 + lp) × 9 + lc, so 9 × 5 × 5 = 225 is the first invalid value. Example:
  // 0x5D = 93 gives lc 3, lp 0, pb 2.
  if (props.size() < 5 || props[0] >= 9 * 5 * 5) return Status::BadProperties;
  unsigned d = props[0];
  const unsigned lc = d % 9;
  d /= 9;
  const unsigned lp = d % 5;
  const unsigned pb = d / 5;
  // The dictionary size (props[1..4]) only bounds match distances, and every distance is
  // checked against the output already produced, which is all kept; so it is not needed here.

  const std::size_t base = out.size();
  // Returns before touching the input, so even an empty `in` gives Done.
  if (outLimit == 0) return Status::Done;
  const std::size_t kMax = std::numeric_limits<std::size_t>::max() / 2;
  // Halving each operand's ceiling keeps the sum from overflowing; limit is an absolute position
  // in out.
  const std::size_t limit = std::min(outLimit, kMax) + std::min(base, kMax);

  RangeDecoder rc(in);
  // A failed init caused by reading past the input means too little input; otherwise the header
  // bytes were invalid.
  if (!rc.init()) return rc.overrun() ? Status::InputExhausted : Status::Corrupt;

  Model m(lc + lp);
  std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  unsigned state = 0;
  const unsigned pbMask = (1u << pb) - 1, lpMask = (1u << lp) - 1;

  std::size_t outPos = base;  // out[base .. outPos) is decoded; out may be larger (room)
  auto finish = [&](Status s) {
    out.resize(outPos);
    return s;
  };

  while (true) {
    // A valid stream is consumed exactly (the decoder reads a byte wherever the encoder wrote
    // one), so reading past the end means the input was cut and the last symbol is garbage.
    if (rc.overrun()) return finish(Status::InputExhausted);
    if (rc.corrupted()) return finish(Status::Corrupt);
    if (outPos == limit) return finish(Status::Done);
    // Room for the longest match, reserved once per symbol so the copy loops carry no checks.
    if (out.size() - outPos < kMatchMaxLen) {
      // Grows geometrically, at least 64 KiB past outPos, and never beyond limit + 273, so a huge
      // claimed limit is not allocated up front.
      std::size_t want = std::max<std::size_t>(out.size() * 2, outPos + 65536);
      out.resize(std::min(want, limit + kMatchMaxLen));
    }
    std::uint8_t* o = out.data();
    const std::size_t produced = outPos - base;
    // Positions are counted from base, not from the start of out.
    const unsigned posState = static_cast<unsigned>(produced) & pbMask;

    if (rc.bit(m.isMatch[(state << kNumPosBitsMax) + posState]) == 0) {
      // The first literal has no previous byte and uses context 0.
      unsigned prev = produced ? o[outPos - 1] : 0;
      // Low lp bits of the position, then the top lc bits of the previous byte: with lc 3 and lp
      // 0, previous byte 0xE5 gives 0xE5 >> 5 = 7.
      unsigned litState = ((static_cast<unsigned>(produced) & lpMask) << lc) + (prev >> (8 - lc));
      Prob* probs = m.literal.data() + std::size_t{0x300} * litState;
      unsigned symbol = 1;
      // After a match (states 7 and up), the literal is coded against the byte at rep0 until a bit
      // differs; the rest then uses the plain tree.
      if (state >= 7 && rep0 < produced) {
        unsigned matchByte = o[outPos - rep0 - 1];
        do {
          unsigned matchBit = (matchByte >> 7) & 1u;
          matchByte <<= 1;
          unsigned b = rc.bit(probs[((1 + matchBit) << 8) + symbol]);
          symbol = (symbol << 1) | b;
          if (matchBit != b) break;
        } while (symbol < 0x100);
      }
      while (symbol < 0x100) symbol = (symbol << 1) | rc.bit(probs[symbol]);
      o[outPos++] = static_cast<std::uint8_t>(symbol - 0x100);
      // After a literal, states 0–3 go to 0, 4–9 to state − 3, and 10–11 to state − 6.
      state = state < 4 ? 0 : (state < 10 ? state - 3 : state - 6);
      continue;
    }

    unsigned len;
    if (rc.bit(m.isRep[state]) != 0) {
      // Every rep kind refers to earlier output.
      if (produced == 0) return finish(Status::Corrupt);
      if (rc.bit(m.isRepG0[state]) == 0) {
        // A short rep copies a single byte from rep0 and carries no length.
        if (rc.bit(m.isRep0Long[(state << kNumPosBitsMax) + posState]) == 0) {
          if (rep0 >= produced) return finish(Status::Corrupt);
          state = state < 7 ? 9 : 11;
          o[outPos] = o[outPos - rep0 - 1];
          ++outPos;
          continue;
        }
      } else {
        std::uint32_t dist;
        // The chosen rep distance moves to the front, and the ones before it shift down one place.
        if (rc.bit(m.isRepG1[state]) == 0) {
          dist = rep1;
        } else {
          if (rc.bit(m.isRepG2[state]) == 0) {
            dist = rep2;
          } else {
            dist = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        rep1 = rep0;
        rep0 = dist;
      }
      len = m.repLen.decode(rc, posState);
      state = state < 7 ? 8 : 11;
    } else {
      // A new match pushes rep0..rep2 back, and rep3 is dropped.
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      len = m.len.decode(rc, posState);
      state = state < 7 ? 7 : 10;
      rep0 = m.decodeDistance(rc, len);
      // The all-ones distance is the end marker, not a real distance.
      if (rep0 == 0xFFFFFFFFu) {  // end marker
        if (rc.overrun()) return finish(Status::InputExhausted);
        return finish(rc.corrupted() ? Status::Corrupt : Status::Done);
      }
    }
    // rep0 is distance − 1 and must point inside this call's output.
    if (rep0 >= produced) return finish(Status::Corrupt);
    len += kMatchMinLen;
    // A match reaching past limit is cut short; the next pass returns Done.
    std::size_t n = std::min<std::size_t>(len, limit - outPos);
    const std::uint8_t* src = o + outPos - rep0 - 1;
    // With rep0 0, each copied byte repeats the previous one.
    for (std::size_t i = 0; i < n; ++i) o[outPos + i] = src[i];  // overlapping copy, in order
    outPos += n;
  }
}

}  // namespace swf::lzma
