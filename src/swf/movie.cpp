/*
 * Loads a movie. The container is unpacked, then the header's frame rectangle, rate and count are
 * read, then TagWalker splits the tag stream into frames. Every tag is recorded in Movie::tags.
 * ShowFrame closes the current frame; display-list tags, labels and the frame-control actions of
 * DoAction are gathered into that frame. GotoLabel targets are resolved to frame indices once
 * every label is known. LoadOptions caps the tags, frames, actions and file size, and breaking a
 * cap fails with TooLarge; data that ends inside a record fails with Truncated.
 */
#include "swf/movie.h"

#include <fstream>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "swf/bit_reader.h"
#include "swf/container.h"

namespace swf {

// A value outside the listed codes gives "?".
const char* errorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Io: return "Io";
    case ErrorCode::NotSwf: return "NotSwf";
    case ErrorCode::Truncated: return "Truncated";
    case ErrorCode::TooLarge: return "TooLarge";
    case ErrorCode::BadCompression: return "BadCompression";
  }
  return "?";
}

// Codes without a name give nullptr rather than a placeholder, so callers can tell unknown tags
// apart.
const char* tagName(std::uint16_t code) {
  switch (code) {
    case 0: return "End";
    case 1: return "ShowFrame";
    case 2: return "DefineShape";
    case 3: return "FreeCharacter";
    case 4: return "PlaceObject";
    case 5: return "RemoveObject";
    case 6: return "DefineBits";
    case 7: return "DefineButton";
    case 8: return "JPEGTables";
    case 9: return "SetBackgroundColor";
    case 10: return "DefineFont";
    case 11: return "DefineText";
    case 12: return "DoAction";
    case 13: return "DefineFontInfo";
    case 14: return "DefineSound";
    case 15: return "StartSound";
    case 17: return "DefineButtonSound";
    case 18: return "SoundStreamHead";
    case 19: return "SoundStreamBlock";
    case 20: return "DefineBitsLossless";
    case 21: return "DefineBitsJPEG2";
    case 22: return "DefineShape2";
    case 23: return "DefineButtonCxform";
    case 24: return "Protect";
    case 26: return "PlaceObject2";
    case 28: return "RemoveObject2";
    case 32: return "DefineShape3";
    case 33: return "DefineText2";
    case 34: return "DefineButton2";
    case 35: return "DefineBitsJPEG3";
    case 36: return "DefineBitsLossless2";
    case 37: return "DefineEditText";
    case 39: return "DefineSprite";
    case 41: return "ProductInfo";
    case 43: return "FrameLabel";
    case 45: return "SoundStreamHead2";
    case 46: return "DefineMorphShape";
    case 48: return "DefineFont2";
    case 56: return "ExportAssets";
    case 57: return "ImportAssets";
    case 58: return "EnableDebugger";
    case 59: return "DoInitAction";
    case 60: return "DefineVideoStream";
    case 61: return "VideoFrame";
    case 62: return "DefineFontInfo2";
    case 63: return "DebugID";
    case 64: return "EnableDebugger2";
    case 65: return "ScriptLimits";
    case 66: return "SetTabIndex";
    case 69: return "FileAttributes";
    case 70: return "PlaceObject3";
    case 71: return "ImportAssets2";
    case 73: return "DefineFontAlignZones";
    case 74: return "CSMTextSettings";
    case 75: return "DefineFont3";
    case 76: return "SymbolClass";
    case 77: return "Metadata";
    case 78: return "DefineScalingGrid";
    case 82: return "DoABC";
    case 83: return "DefineShape4";
    case 84: return "DefineMorphShape2";
    case 86: return "DefineSceneAndFrameLabelData";
    case 87: return "DefineBinaryData";
    case 88: return "DefineFontName";
    case 89: return "StartSound2";
    case 90: return "DefineBitsJPEG4";
    case 91: return "DefineFont4";
    case 93: return "EnableTelemetry";
  }
  return nullptr;
}

// True for the definition, placement and removal tags kept in a frame's displayTags; ShowFrame,
// DoAction, FrameLabel, DoInitAction and FileAttributes are not in the list.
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

namespace {

// Signature, version and file length come before the frame rectangle; the unpacked image keeps
// them, so tag offsets count from the start of the file.
constexpr std::size_t kHeaderSize = 8;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// A NUL-terminated string at the start of `s`, or all of `s` when it holds no NUL.
std::string cString(std::span<const std::uint8_t> s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(s.data()), n);
}

// A GotoLabel action that waits for its label's frame; it records where the action sits, so
// resolveLabelGotos can patch it or remove it.
struct LabelGoto {
  std::uint32_t frame;   // index into frames (or the frame being built)
  std::size_t action;    // index into that frame's actions
  std::string label;
};

// Fills a Movie's tags and frames in one pass; cur_ is the frame being gathered, which ShowFrame
// pushes and then restarts.
class TagWalker {
 public:
  TagWalker(Movie& movie, const LoadOptions& options) : m_(movie), o_(options) {}

  // Reads tags from pos up to the End tag and does not read any tags after End; it gives Truncated
  // if the data stops inside a header or payload, or before End.
  Result<bool> walk(std::size_t pos) {
    const std::vector<std::uint8_t>& d = m_.data;
    const std::size_t size = d.size();
    bool sawEnd = false;
    while (pos < size) {
      if (size - pos < 2) return truncated("tag header", pos);
      Tag t;
      t.offset = static_cast<std::uint32_t>(pos);
      std::uint16_t h = le16(&d[pos]);
      // Short header: the code is in the top 10 bits and the length in the low 6, and a length of
      // 0x3F means a 32-bit length follows; e.g. 0x0040 is code 1 (ShowFrame) with length 0.
      t.code = h >> 6;
      t.length = h & 0x3Fu;
      if (t.length == 0x3F) {
        if (size - pos < 6) return truncated("long tag header", pos);
        t.longForm = true;
        t.length = le32(&d[pos + 2]);
      }
      const std::size_t headerLen = t.longForm ? 6 : 2;
      // The length is compared with the bytes remaining instead of computing pos + length, so a
      // huge 32-bit length cannot wrap; the subtraction cannot underflow because of the checks
      // above.
      if (t.length > size - pos - headerLen) return truncated("tag payload", pos);
      if (m_.tags.size() >= o_.maxTags)
        return Error{ErrorCode::TooLarge, "more than " + std::to_string(o_.maxTags) + " tags"};
      // Each tag, End included, is recorded before it is visited, so m_.tags.size() already counts
      // it when ShowFrame computes tagCount.
      m_.tags.push_back(t);
      pos += headerLen + t.length;

      if (t.code == tag::End) {
        sawEnd = true;
        break;
      }
      if (auto r = visit(t); !r) return r;
    }
    // Without an End tag the movie is rejected, even when every tag before it was whole.
    if (!sawEnd) return truncated("End tag", size);

    // Content after the last ShowFrame becomes a trailing frame marked as not shown; an empty
    // remainder adds no frame.
    if (!cur_.labels.empty() || !cur_.actions.empty() || !cur_.displayTags.empty()) {
      cur_.tagCount = static_cast<std::uint32_t>(m_.tags.size()) - cur_.firstTag;
      cur_.shown = false;
      m_.frames.push_back(std::move(cur_));
    }
    // This runs only after every frame exists, because a GotoLabel may name a label on a later
    // frame.
    resolveLabelGotos();
    return true;
  }

 private:
  Error truncated(const char* what, std::size_t pos) {
    return Error{ErrorCode::Truncated,
                 std::string("data ends in the ") + what + " at offset " + std::to_string(pos)};
  }

  Result<bool> visit(const Tag& t) {
    std::span<const std::uint8_t> p = m_.payload(t);
    switch (t.code) {
      case tag::ShowFrame:
        // The cap is checked before the push.
        if (m_.frames.size() >= o_.maxFrames)
          return Error{ErrorCode::TooLarge, "more than " + std::to_string(o_.maxFrames) + " frames"};
        cur_.tagCount = static_cast<std::uint32_t>(m_.tags.size()) - cur_.firstTag;
        cur_.shown = true;
        m_.frames.push_back(std::move(cur_));
        // showFrameCount counts only frames closed by ShowFrame; it does not include the trailing
        // unshown frame added after the walk.
        m_.showFrameCount = static_cast<std::uint32_t>(m_.frames.size());
        cur_ = Frame{};
        // The next frame's tags begin right after this ShowFrame.
        cur_.firstTag = static_cast<std::uint32_t>(m_.tags.size());
        break;
      case tag::SetBackgroundColor:
        // Only the first SetBackgroundColor with at least three bytes counts; any later one is
        // ignored.
        if (!m_.background && p.size() >= 3) m_.background = Rgb{p[0], p[1], p[2]};
        break;
      case tag::FrameLabel:
        cur_.labels.push_back(cString(p));
        break;
      case tag::DoAction:
        // A failed action decode, meaning too many actions, stops the whole walk.
        return decodeActions(p);
      default:
        // Tags outside the display-list set are kept only in m_.tags.
        if (isDisplayListTag(t.code)) cur_.displayTags.push_back(t);
        break;
    }
    return true;
  }

  // Walks the action records of a DoAction tag linearly (branches are not followed) and keeps
  // the frame-control actions; every other action is skipped by its length.
  Result<bool> decodeActions(std::span<const std::uint8_t> a) {
    std::size_t p = 0;
    while (p < a.size()) {
      std::uint8_t code = a[p++];
      if (code == 0) break;  // ActionEndFlag
      std::size_t len = 0;
      // Codes from 0x80 up carry a 16-bit length and a body, while lower codes are a single byte;
      // e.g. 81 02 00 05 00 is a GotoFrame with body 05 00, which targets frame 5.
      if (code >= 0x80) {
        // A length cut off by the end of the data stops decoding, and the actions decoded before
        // it are kept.
        if (a.size() - p < 2) break;
        len = le16(&a[p]);
        p += 2;
        if (len > a.size() - p) break;  // malformed record: keep what came before
      }
      std::span<const std::uint8_t> body = a.subspan(p, len);
      p += len;
      FrameAction action{ActionKind::Stop};
      switch (code) {
        case 0x07: action.kind = ActionKind::Stop; break;
        case 0x06: action.kind = ActionKind::Play; break;
        case 0x04: action.kind = ActionKind::NextFrame; break;
        case 0x05: action.kind = ActionKind::PrevFrame; break;
        case 0x81:
          // A GotoFrame whose body is shorter than two bytes is dropped.
          if (body.size() < 2) continue;
          action.kind = ActionKind::GotoFrame;
          action.frame = le16(body.data());
          break;
        case 0x8C:
          action.kind = ActionKind::GotoFrame;
          action.frame = std::numeric_limits<std::uint32_t>::max();  // resolved after the walk
          // m_.frames.size() is the index the current frame gets when it is pushed, and
          // cur_.actions.size() is where the push_back below places this action.
          labelGotos_.push_back({static_cast<std::uint32_t>(m_.frames.size()),
                                 cur_.actions.size(), cString(body)});
          break;
        default:
          // Every other code is skipped once its body has been passed.
          continue;
      }
      // The count spans every DoAction tag in the movie, not a single frame.
      if (++actionCount_ > o_.maxActions)
        return Error{ErrorCode::TooLarge,
                     "more than " + std::to_string(o_.maxActions) + " frame actions"};
      cur_.actions.push_back(action);
    }
    return true;
  }

  // GotoLabel targets the first frame carrying that label; an unknown label does nothing.
  void resolveLabelGotos() {
    if (labelGotos_.empty()) return;
    // The string_view keys point into the labels held by m_.frames, which do not change while the
    // map is in use.
    std::unordered_map<std::string_view, std::uint32_t> frameOf;
    // emplace keeps the first entry, so a label repeated on a later frame maps to the earlier
    // frame.
    for (std::uint32_t i = 0; i < m_.frames.size(); ++i)
      for (const std::string& l : m_.frames[i].labels) frameOf.emplace(l, i);
    // Erase from the back so the recorded indices stay valid.
    for (auto it = labelGotos_.rbegin(); it != labelGotos_.rend(); ++it) {
      std::vector<FrameAction>& actions = m_.frames[it->frame].actions;
      auto found = frameOf.find(it->label);
      if (found != frameOf.end()) {
        actions[it->action].frame = found->second;
      } else {
        // An unknown label removes the action entirely, so its placeholder frame never reaches the
        // player.
        actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(it->action));
      }
    }
  }

  Movie& m_;
  const LoadOptions& o_;
  Frame cur_;
  std::vector<LabelGoto> labelGotos_;
  std::size_t actionCount_ = 0;
};

// Passes an unpack error straight on; otherwise the movie owns the unpacked image, and its tags
// hold offsets into that image.
Result<Movie> parse(Result<Container> unpacked, const LoadOptions& options) {
  if (!unpacked) return unpacked.error();
  Container& c = unpacked.value();
  Movie m;
  m.header.compression = c.compression;
  m.header.version = c.version;
  m.header.fileLength = c.fileLength;
  m.header.lzmaCompressedLength = c.lzmaCompressedLength;
  m.data = std::move(c.image);

  // The frame rectangle is bit-packed after the 8-byte header: 5 bits give the field width, then
  // four signed fields of that width follow.
  BitReader r(std::span<const std::uint8_t>(m.data).subspan(kHeaderSize));
  unsigned nbits = r.ub(5);
  m.header.frameRect.xmin = r.sb(nbits);
  m.header.frameRect.xmax = r.sb(nbits);
  m.header.frameRect.ymin = r.sb(nbits);
  m.header.frameRect.ymax = r.sb(nbits);
  m.header.frameRateFixed = r.u16();
  // The rate is 8.8 fixed point: 0x1800 (6144) gives 24 frames per second.
  m.header.frameRate = m.header.frameRateFixed / 256.0;
  m.header.frameCount = r.u16();
  // Overrun is checked once, after all of the header reads.
  if (r.overrun()) return Error{ErrorCode::Truncated, "data ends in the movie header"};

  TagWalker walker(m, options);
  // Tags begin at the first byte after the header fields; position() counts from the start of the
  // rectangle.
  if (auto w = walker.walk(kHeaderSize + r.position()); !w) return w.error();
  return m;
}

}  // namespace

// Actions are given only to frames below totalFrames(). The list is sized up to the last frame
// that has any actions, so trailing frames without actions add no entries.
Timeline Movie::makeTimeline() const {
  std::uint32_t n = totalFrames();
  std::vector<std::vector<FrameAction>> actions;
  for (std::uint32_t i = 0; i < n && i < frames.size(); ++i) {
    if (frames[i].actions.empty()) continue;
    actions.resize(i + 1);
    actions[i] = frames[i].actions;
  }
  return Timeline(n, std::move(actions));
}

Result<Movie> loadMovie(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  return parse(unpackContainer(bytes, options.maxUncompressed), options);
}

Result<Movie> loadMovieFile(const std::string& path, const LoadOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{ErrorCode::Io, "cannot open " + path};
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A folder opens on some systems and gives a bogus size, but no byte.
  if (size < 0 || (size > 0 && in.peek() == std::ifstream::traits_type::eof()))
    return Error{ErrorCode::Io, "cannot read " + path};
  // A file larger than the uncompressed cap is refused before any of its bytes is read.
  if (static_cast<std::uintmax_t>(size) > options.maxUncompressed)
    return Error{ErrorCode::TooLarge, "file larger than the cap of " +
                                          std::to_string(options.maxUncompressed) + " bytes"};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read and reaches unpackContainer with no bytes.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    return Error{ErrorCode::Io, "cannot read " + path};
  return parse(unpackContainer(std::move(bytes), options.maxUncompressed), options);
}

}  // namespace swf
