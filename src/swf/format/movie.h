// Reading a movie: container (FWS / CWS zlib / ZWS LZMA), header, and the tag walk of the root
// timeline (the same walk reads every sprite's timeline), giving frames with their labels,
// actions and display-list tags.
//
// Portable (no <windows.h>). Bad input is reported by the returned Result, never by a crash, an
// exception or an out-of-bounds read.
//
// Frame counts. Movie::headerFrameCount() is the header's FrameCount as stored; tools write
// placeholders there (0 in ffmpeg's MJPEG movies, 6000 in a 193-frame file).
// Movie::showFrameCount is the number of ShowFrame tags at the top level: the frames that really
// exist. Movie::totalFrames() is what the player reports as TotalFrames: showFrameCount, or the
// header's FrameCount when the file holds no ShowFrame at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/format/frame_actions.h"
#include "swf/format/result.h"

namespace swf {

enum class Compression : std::uint8_t { None /* FWS */, Zlib /* CWS */, Lzma /* ZWS */ };

// Stage rectangle in twips (1/20 pixel).
struct Rect {
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  std::int64_t width() const { return std::int64_t{xmax} - xmin; }
  std::int64_t height() const { return std::int64_t{ymax} - ymin; }
  bool operator==(const Rect&) const = default;
};

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint32_t rrggbb() const { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }
  bool operator==(const Rgb&) const = default;
};

struct Header {
  Compression compression = Compression::None;
  std::uint8_t version = 0;
  std::uint32_t fileLength = 0;        // FileLength as stored (not trusted for anything)
  std::uint32_t lzmaCompressedLength = 0;  // ZWS only, as stored (not trusted either)
  Rect frameRect;
  std::uint16_t frameRateFixed = 0;    // 8.8 fixed point as stored
  double frameRate = 0;                // frameRateFixed / 256.0; may be 0
  std::uint16_t frameCount = 0;        // FrameCount as stored
};

// One top-level tag. Offsets index Movie::data, the uncompressed file image (the 8 bytes of
// signature, version and FileLength, then the body), so they equal file offsets of an FWS file.
struct Tag {
  std::uint32_t offset = 0;  // of the tag's record header
  std::uint32_t length = 0;  // of the payload
  std::uint16_t code = 0;
  bool longForm = false;     // record header of 6 bytes (length field 0x3F + uint32) instead of 2
  std::uint32_t payloadOffset() const { return offset + (longForm ? 6u : 2u); }
  std::uint32_t end() const { return payloadOffset() + length; }
};

// Well-known tag codes used by this layer.
namespace tag {
inline constexpr std::uint16_t End = 0, ShowFrame = 1, DefineShape = 2, FreeCharacter = 3,
    PlaceObject = 4, RemoveObject = 5, SetBackgroundColor = 9, DoAction = 12, PlaceObject2 = 26,
    RemoveObject2 = 28, DefineSprite = 39, FrameLabel = 43, PlaceObject3 = 70;
}

// Tags that build or change the display list: Place*/Remove*, every Define* tag, JPEGTables,
// VideoFrame and FreeCharacter.
bool isDisplayListTag(std::uint16_t code);
// The tags between two ShowFrames: frame i runs from the tag after frame i-1's ShowFrame up to
// and including its own ShowFrame.
struct Frame {
  std::uint32_t firstTag = 0;  // index into Movie::tags
  std::uint32_t tagCount = 0;  // including the ShowFrame (or the End tag of a trailing frame)
  bool shown = true;           // ended by ShowFrame; false only for a trailing partial frame
  std::vector<std::string> labels;      // FrameLabel names, raw bytes (ANSI in SWF <= 5, UTF-8 after)
  std::vector<FrameAction> actions;     // from the frame's DoAction tags, in order
  std::vector<Tag> actionTags;          // the frame's DoAction tags, bytes kept for the interpreter
  std::vector<Tag> displayTags;         // isDisplayListTag() tags of the frame, in order
};

// The tags of one timeline, the root's or a sprite's, split into frames.
struct TagTimeline {
  std::vector<Tag> tags;  // every tag of the timeline, up to and including End
  // frames[0 .. showFrameCount) end with ShowFrame. When display tags, labels or actions follow
  // the last ShowFrame, one more entry with shown == false holds them (it is not counted).
  std::vector<Frame> frames;
  std::uint32_t showFrameCount = 0;
};

struct Movie : TagTimeline {
  Header header;
  std::vector<std::uint8_t> data;  // uncompressed file image; Tag offsets index it
  std::optional<Rgb> background;  // the first SetBackgroundColor

  std::uint32_t headerFrameCount() const { return header.frameCount; }
  std::uint32_t totalFrames() const {
    return showFrameCount ? showFrameCount : header.frameCount;
  }
  std::span<const std::uint8_t> payload(const Tag& t) const {
    return std::span<const std::uint8_t>(data).subspan(t.payloadOffset(), t.length);
  }
};

// A sprite's own timeline (DefineSprite): its frame count as stored and its tags by frame.
struct SpriteTimeline : TagTimeline {
  std::uint16_t id = 0;
  std::uint16_t headerFrameCount = 0;
  std::uint32_t totalFrames() const { return showFrameCount ? showFrameCount : headerFrameCount; }
};

struct LoadOptions {
  std::size_t maxUncompressed = 256u << 20;  // cap of the uncompressed file image, bytes
  std::size_t maxTags = 1u << 21;            // cap of top-level tags
  std::size_t maxFrames = 1u << 18;          // cap of ShowFrame tags
  std::size_t maxActions = 1u << 20;         // cap of recorded frame actions, all frames
};

// Reads the tags of a DefineSprite tag of `movie` into its own timeline. A sprite that ends
// without its End tag keeps the frames it has.
Result<SpriteTimeline> readSprite(const Movie& movie, const Tag& defineSprite,
                                  const LoadOptions& options = {});

// Loads a movie from the bytes of an SWF file.
Result<Movie> loadMovie(std::span<const std::uint8_t> bytes, const LoadOptions& options = {});
// Loads a movie from a file (narrow path in the ANSI code page; the file is read whole).
Result<Movie> loadMovieFile(const std::string& path, const LoadOptions& options = {});

}  // namespace swf
