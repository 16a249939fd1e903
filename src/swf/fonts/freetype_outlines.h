// Glyph outlines of the machine's fonts read with FreeType, for the native build's tests and
// tools. Faces come from the font files given (every face of a collection); a request goes to
// the first of fontFacesFor(name) that is among them and has the character, else to any face
// that has it. Bold and italic that a face lacks are made by emboldening and slanting.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "swf/format/system_fonts.h"

namespace swf {

class FreeTypeOutlines final : public GlyphOutlines {
 public:
  explicit FreeTypeOutlines(const std::vector<std::string>& fontFiles);
  ~FreeTypeOutlines() override;
  FreeTypeOutlines(const FreeTypeOutlines&) = delete;
  FreeTypeOutlines& operator=(const FreeTypeOutlines&) = delete;

  // WenQuanYi Zen Hei, where Debian's fonts-wqy-zenhei puts it.
  static std::vector<std::string> defaultFontFiles();
  // The default files' outlines, or nullptr when none of them opens.
  static std::shared_ptr<FreeTypeOutlines> openDefault();

  bool empty() const;

  std::optional<GlyphOutline> outline(const FontRequest& font, char32_t cp) override;
  FontMetrics metrics(const FontRequest& font) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::mutex mutex_;
};

}  // namespace swf
