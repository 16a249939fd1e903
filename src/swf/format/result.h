// Error reporting of the movie engine: decoders return a Result, never throw for bad input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace swf {

enum class ErrorCode : std::uint8_t {
  Io = 1,          // the file cannot be opened or read
  NotSwf,          // no "FWS"/"CWS"/"ZWS" signature
  Truncated,       // the data ends inside the header, a tag, or before the End tag
  TooLarge,        // beyond a cap of LoadOptions (uncompressed size, tags, frames)
  BadCompression,  // the zlib or LZMA stream is corrupt (or its LZMA properties are invalid)
};

struct Error {
  ErrorCode code;
  std::string message;  // short English text for logs and test output
};

// A value or an Error. value() on an error is a programming fault (std::bad_variant_access).
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace swf
