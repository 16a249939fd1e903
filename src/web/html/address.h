#pragma once
// Addresses of a page's links made absolute against the page's own address (or its <base>).
// Web addresses follow the usual rules (scheme, "//host", "/path", "?query", "#part", relative
// paths with "." and ".." segments); a page read from a local path resolves against its folder.
#include <string>
#include <string_view>

namespace web::html {

std::string ResolveAddress(std::string_view base, std::string_view reference);

// True for an address with a scheme of two or more letters ("http:", "about:", "mailto:");
// "C:\..." is a local path.
bool HasScheme(std::string_view address);

}  // namespace web::html
