/*
 * Turns an unpacked SWF file image into a Movie. parse reads the header fields after the 8-byte
 * signature block, then TagWalker walks the root's tags once: it records every tag and groups
 * labels, decoded frame actions, DoAction tags and display-list tags into frames, and each
 * ShowFrame closes a frame. readSprite runs the same walker over the byte range inside a
 * DefineSprite tag, so sprite Tags hold offsets into the same file image and Movie::payload can
 * read them. GotoLabel actions get their target frame only after a walk ends, once every label of
 * that timeline is known. Caps from LoadOptions turn oversized input into TooLarge errors.
 */
#include "swf/format/movie.h"

#include <fstream>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "base/byte_reader.h"
#include "swf/format/bit_reader.h"
#include "swf/format/container.h"

namespace swf {

namespace {

constexpr std::size_t kHeaderSize = 8;

using base::le16;
using base::le32;

// A NUL-terminated string at the start of `s`, or all of `s` when it holds no NUL.
std::string cString(std::span<const std::uint8_t> s) {
  // Stops at the span's end, so a label with no NUL cannot read past the tag payload.
  std::size_t n = 0;
  while (n < s.size() && s[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(s.data()), n);
}

// A GotoLabel action that still needs its target. It records where the action sits, as a frame
// index and an action index, and the label it names.
struct LabelGoto {
  std::uint32_t frame;   // index into frames (or the frame being built)
  std::size_t action;    // index into that frame's actions
  std::string label;
};

// Walks the tags of one timeline (the root's, or a sprite's inside its DefineSprite tag) and
// splits them into frames.
class TagWalker {
 public:
  // The walker holds references to the image, the output and the options, so all three must
  // outlive it. root is null for a sprite, which leaves SetBackgroundColor to the root timeline.
  TagWalker(const std::vector<std::uint8_t>& data, TagTimeline& out, const LoadOptions& options,
            Movie* root)
      : d_(data), out_(out), o_(options), root_(root) {}

  // Walks [pos, end) of the file image. `requireEnd`: data that stops before an End tag is an
  // error (the root); otherwise the frames read so far are kept (a sprite).
  Result<bool> walk(std::size_t pos, std::size_t end, bool requireEnd) {
    bool sawEnd = false;
    while (pos < end) {
      if (end - pos < 2) {
        if (requireEnd) return truncated("tag header", pos);
        break;
      }
      Tag t;
      t.offset = static_cast<std::uint32_t>(pos);
      // The record header is a little-endian word: the top 10 bits are the code and the low 6 bits
      // the length. For 0x0040 that is code 1 (ShowFrame) with an empty payload. A length of 0x3F
      // means a 32-bit length follows.
      std::uint16_t h = le16(&d_[pos]);
      t.code = h >> 6;
      t.length = h & 0x3Fu;
      if (t.length == 0x3F) {
        if (end - pos < 6) {
          if (requireEnd) return truncated("long tag header", pos);
          break;
        }
        t.longForm = true;
        t.length = le32(&d_[pos + 2]);
      }
      const std::size_t headerLen = t.longForm ? 6 : 2;
      // At this point end - pos is at least headerLen, so the subtraction cannot wrap. Comparing
      // this way also avoids overflowing pos + length.
      if (t.length > end - pos - headerLen) {
        if (requireEnd) return truncated("tag payload", pos);
        break;
      }
      // The tag is counted before the End check, so End is itself recorded and counts toward the
      // cap.
      if (out_.tags.size() >= o_.maxTags)
        return Error{ErrorCode::TooLarge, "more than " + std::to_string(o_.maxTags) + " tags"};
      out_.tags.push_back(t);
      pos += headerLen + t.length;

      // End is never visited; the trailing frame's tagCount below includes it.
      if (t.code == tag::End) {
        sawEnd = true;
        break;
      }
      if (auto r = visit(t); !r) return r;
    }
    if (!sawEnd && requireEnd) return truncated("End tag", end);

    // Tags after the last ShowFrame form a partial frame only when they carry something a frame
    // keeps, and that frame is not added to showFrameCount. A pending GotoLabel always leaves an
    // action in cur_, so the frame its index names is pushed either here or at its ShowFrame.
    if (!cur_.labels.empty() || !cur_.actions.empty() || !cur_.displayTags.empty() ||
        !cur_.actionTags.empty()) {
      cur_.tagCount = static_cast<std::uint32_t>(out_.tags.size()) - cur_.firstTag;
      cur_.shown = false;
      out_.frames.push_back(std::move(cur_));
    }
    resolveLabelGotos();
    return true;
  }

 private:
  Error truncated(const char* what, std::size_t pos) {
    return Error{ErrorCode::Truncated,
                 std::string("data ends in the ") + what + " at offset " + std::to_string(pos)};
  }

  std::span<const std::uint8_t> payload(const Tag& t) const {
    return std::span<const std::uint8_t>(d_).subspan(t.payloadOffset(), t.length);
  }

  Result<bool> visit(const Tag& t) {
    std::span<const std::uint8_t> p = payload(t);
    switch (t.code) {
      case tag::ShowFrame:
        // The cap is checked before the push, so at most maxFrames shown frames exist.
        if (out_.frames.size() >= o_.maxFrames)
          return Error{ErrorCode::TooLarge, "more than " + std::to_string(o_.maxFrames) + " frames"};
        cur_.tagCount = static_cast<std::uint32_t>(out_.tags.size()) - cur_.firstTag;
        cur_.shown = true;
        out_.frames.push_back(std::move(cur_));
        // During the walk only shown frames are pushed, so this equals the number of ShowFrames
        // seen so far.
        out_.showFrameCount = static_cast<std::uint32_t>(out_.frames.size());
        cur_ = Frame{};
        // The next frame starts at the tag after this ShowFrame.
        cur_.firstTag = static_cast<std::uint32_t>(out_.tags.size());
        break;
      case tag::SetBackgroundColor:
        // Only the first SetBackgroundColor with at least three payload bytes is kept.
        if (root_ && !root_->background && p.size() >= 3) root_->background = Rgb{p[0], p[1], p[2]};
        break;
      case tag::FrameLabel:
        cur_.labels.push_back(cString(p));
        break;
      case tag::DoAction:
        // The raw tag is kept for the interpreter alongside its decoded actions.
        cur_.actionTags.push_back(t);
        return addActions(p);
      default:
        if (isDisplayListTag(t.code)) cur_.displayTags.push_back(t);
        break;
    }
    return true;
  }

  Result<bool> addActions(std::span<const std::uint8_t> a) {
    for (DecodedAction& d : decodeFrameActions(a)) {
      // The count runs over every frame this walker reads, not per frame.
      if (++actionCount_ > o_.maxActions)
        return Error{ErrorCode::TooLarge,
                     "more than " + std::to_string(o_.maxActions) + " frame actions"};
      if (d.isLabel) {
        d.action.frame = std::numeric_limits<std::uint32_t>::max();  // resolved after the walk
        // Records the index the current frame will have once it is pushed, and the action's index
        // within it.
        labelGotos_.push_back({static_cast<std::uint32_t>(out_.frames.size()),
                               cur_.actions.size(), std::move(d.label)});
      }
      cur_.actions.push_back(d.action);
    }
    return true;
  }

  // GotoLabel targets the first frame carrying that label; an unknown label does nothing.
  void resolveLabelGotos() {
    if (labelGotos_.empty()) return;
    // The keys view the label strings stored in out_.frames; only actions change below, so the
    // views stay valid. emplace keeps the first frame for each label: if frames 2 and 5 both carry
    // "a", "a" maps to 2.
    std::unordered_map<std::string_view, std::uint32_t> frameOf;
    for (std::uint32_t i = 0; i < out_.frames.size(); ++i)
      for (const std::string& l : out_.frames[i].labels) frameOf.emplace(l, i);
    // Erase from the back so the recorded indices stay valid.
    for (auto it = labelGotos_.rbegin(); it != labelGotos_.rend(); ++it) {
      std::vector<FrameAction>& actions = out_.frames[it->frame].actions;
      auto found = frameOf.find(it->label);
      if (found != frameOf.end()) {
        actions[it->action].frame = found->second;
      } else {
        // An unresolved goto is removed rather than left with its placeholder frame.
        actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(it->action));
      }
    }
  }

  const std::vector<std::uint8_t>& d_;
  TagTimeline& out_;
  const LoadOptions& o_;
  Movie* root_;
  Frame cur_;
  std::vector<LabelGoto> labelGotos_;
  std::size_t actionCount_ = 0;
};

Result<Movie> parse(Result<Container> unpacked, const LoadOptions& options) {
  if (!unpacked) return unpacked.error();
  Container& c = unpacked.value();
  Movie m;
  m.header.compression = c.compression;
  m.header.version = c.version;
  m.header.fileLength = c.fileLength;
  m.header.lzmaCompressedLength = c.lzmaCompressedLength;
  m.data = std::move(c.image);

  // The movie header follows the 8 bytes of signature, version and FileLength: a RECT, the 8.8
  // frame rate, then FrameCount.
  BitReader r(std::span<const std::uint8_t>(m.data).subspan(kHeaderSize));
  unsigned nbits = r.ub(5);
  m.header.frameRect.xmin = r.sb(nbits);
  m.header.frameRect.xmax = r.sb(nbits);
  m.header.frameRect.ymin = r.sb(nbits);
  m.header.frameRect.ymax = r.sb(nbits);
  m.header.frameRateFixed = r.u16();
  // 8.8 fixed point: 0x1800 gives 24.0.
  m.header.frameRate = m.header.frameRateFixed / 256.0;
  m.header.frameCount = r.u16();
  if (r.overrun()) return Error{ErrorCode::Truncated, "data ends in the movie header"};

  TagWalker walker(m.data, m, options, &m);
  // Tags start right after the header bytes the reader has consumed.
  if (auto w = walker.walk(kHeaderSize + r.position(), m.data.size(), true); !w) return w.error();
  return m;
}

}  // namespace

// Codes not in the list return false, among them ShowFrame, SetBackgroundColor, DoAction and
// FrameLabel.
bool isDisplayListTag(std::uint16_t code) {
  switch (code) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 13: case 14:
    case 17: case 20: case 21: case 22: case 23: case 26: case 28: case 32: case 33: case 34:
    case 35: case 36: case 37: case 39: case 46: case 48: case 60: case 61: case 62: case 70:
    case 73: case 75: case 78: case 83: case 84: case 87: case 88: case 90: case 91:
      return true;
  }
  return false;
}

Result<SpriteTimeline> readSprite(const Movie& movie, const Tag& defineSprite,
                                  const LoadOptions& options) {
  SpriteTimeline sprite;
  std::span<const std::uint8_t> p = movie.payload(defineSprite);
  // A sprite payload begins with its id and its stored frame count, two bytes each; the nested
  // tags follow.
  if (p.size() < 4) return Error{ErrorCode::Truncated, "DefineSprite shorter than its header"};
  sprite.id = le16(p.data());
  sprite.headerFrameCount = le16(p.data() + 2);
  TagWalker walker(movie.data, sprite, options, nullptr);
  // requireEnd is false, so a sprite cut short keeps the frames read so far instead of failing.
  if (auto w = walker.walk(defineSprite.payloadOffset() + 4, defineSprite.end(), false); !w)
    return w.error();
  return sprite;
}

Result<Movie> loadMovie(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  // maxUncompressed caps the unpacked image; the other caps apply during the walk.
  return parse(unpackContainer(bytes, options.maxUncompressed), options);
}

Result<Movie> loadMovieFile(const std::string& path, const LoadOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{ErrorCode::Io, "cannot open " + path};
  in.seekg(0, std::ios::end);
  // The size comes from seeking to the end, and the file is then read whole into one buffer.
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A folder opens on some systems and gives a bogus size, but no byte.
  if (size < 0 || (size > 0 && in.peek() == std::ifstream::traits_type::eof()))
    return Error{ErrorCode::Io, "cannot read " + path};
  // A file larger than the cap is refused before any buffer is allocated for it.
  if (static_cast<std::uintmax_t>(size) > options.maxUncompressed)
    return Error{ErrorCode::TooLarge, "file larger than the cap of " +
                                          std::to_string(options.maxUncompressed) + " bytes"};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read; its empty buffer still goes to unpackContainer.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    return Error{ErrorCode::Io, "cannot read " + path};
  return parse(unpackContainer(std::move(bytes), options.maxUncompressed), options);
}

}  // namespace swf
