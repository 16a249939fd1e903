#pragma once
// Marker-based cutting and substitution of HTML text (GBK bytes). Markers are found on
// character boundaries, first occurrence in the whole string.
#include <string>
#include <string_view>

// If the marker is not empty and occurs, removes the text before its first occurrence, and the
// marker too when `inclusive` is set. Returns whether it occurred.
bool SkipPast(std::string& text, std::string_view marker, bool inclusive);

// If the marker is not empty and occurs, removes everything from its first occurrence on when
// `fromMarker` is set, otherwise everything after that occurrence's end. Returns whether it
// occurred.
bool CutAt(std::string& text, std::string_view marker, bool fromMarker);

// The text between a start and an end marker; empty if either does not occur. If the markers
// differ and the first end lies after the first start: the text between the end of that start
// and that end (empty when the end begins inside the start). Otherwise: the text between the
// end of the first start and the next end after it, empty if there is none.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);

// Replaces every occurrence of the placeholder; inserted text is never searched again.
void SubstituteAll(std::string& text, std::string_view placeholder, std::string_view replacement);
