/*
 * Edits or slices GBK HTML text around the first occurrence of markers, all found with FindText.
 * SkipPast and CutAt change the string in place and leave it untouched when the marker is missing;
 * TextBetween and SubstituteAll build new strings. An empty marker is refused everywhere.
 */
#include "web/text_cutting.h"

#include "base/text.h"

bool SkipPast(std::string& text, std::string_view marker, bool inclusive) {
  if (marker.empty()) return false;
  size_t at = FindText(text, marker);
  if (at == std::string::npos) return false;
  text.erase(0, at + (inclusive ? marker.size() : 0));
  return true;
}

bool CutAt(std::string& text, std::string_view marker, bool fromMarker) {
  if (marker.empty()) return false;
  size_t at = FindText(text, marker);
  if (at == std::string::npos) return false;
  text.erase(at + (fromMarker ? 0 : marker.size()));
  return true;
}

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
  if (start.empty() || end.empty()) return {};
  size_t s = FindText(text, start);
  size_t e = FindText(text, end);
  if (s == std::string_view::npos || e == std::string_view::npos) return {};
  size_t afterStart = s + start.size();
  // Example: in "x]a[b]" with '[' and ']', the first ']' lies before the first '[', so the next
  // ']' after "[" is used and the result is "b".
  if (start != end && e > s) {
    if (e < afterStart) return {};
    return std::string(text.substr(afterStart, e - afterStart));
  }
  // The search for the next end starts on a character boundary: the start marker's end.
  size_t next = FindText(text.substr(afterStart), end);
  if (next == std::string_view::npos) return {};
  return std::string(text.substr(afterStart, next));
}

void SubstituteAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
  if (placeholder.empty()) return;
  std::string out;
  std::string_view rest = text;
  // Each search runs over the remainder after the last replacement, so inserted text is never
  // matched again and a replacement holding the placeholder cannot loop.
  for (size_t at = FindText(rest, placeholder); at != std::string_view::npos; at = FindText(rest, placeholder)) {
    out.append(rest.substr(0, at));
    out.append(replacement);
    rest.remove_prefix(at + placeholder.size());
  }
  out.append(rest);
  text = std::move(out);
}
