#pragma once
// A script value: undefined, null, boolean, number, string or a reference to an object.
// Objects live in the interpreter's heap; a value only points at them.
#include <cstdint>
#include <string>
#include <utility>

namespace swf::avm1 {

struct Object;

enum class ValueType : std::uint8_t { Undefined, Null, Boolean, Number, String, Object };

class Value {
 public:
  Value() = default;
  static Value null() { Value v; v.type_ = ValueType::Null; return v; }
  Value(bool b) : type_(ValueType::Boolean), bool_(b) {}
  Value(double n) : type_(ValueType::Number), number_(n) {}
  Value(int n) : type_(ValueType::Number), number_(n) {}
  Value(std::string s) : type_(ValueType::String), string_(std::move(s)) {}
  Value(const char* s) : type_(ValueType::String), string_(s) {}
  Value(Object* o) : type_(o ? ValueType::Object : ValueType::Null), object_(o) {}

  ValueType type() const { return type_; }
  bool isUndefined() const { return type_ == ValueType::Undefined; }
  bool isNull() const { return type_ == ValueType::Null; }
  bool isNullish() const { return type_ == ValueType::Undefined || type_ == ValueType::Null; }
  bool isBoolean() const { return type_ == ValueType::Boolean; }
  bool isNumber() const { return type_ == ValueType::Number; }
  bool isString() const { return type_ == ValueType::String; }
  bool isObject() const { return type_ == ValueType::Object; }

  bool asBoolean() const { return bool_; }
  double asNumber() const { return number_; }
  const std::string& asString() const { return string_; }
  Object* asObject() const { return type_ == ValueType::Object ? object_ : nullptr; }

 private:
  ValueType type_ = ValueType::Undefined;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  Object* object_ = nullptr;
};

// Number formatting and parsing as scripts see them.
std::string NumberToString(double n);
std::string NumberToRadixString(double n, int radix);
// Parses a whole string as a number (leading and trailing blanks, decimal, exponent,
// 0x hexadecimal); `invalid` when the text is not a number.
double StringToNumber(const std::string& text, double invalid);
double ToInteger(double n);
std::int32_t ToInt32(double n);
std::uint32_t ToUint32(double n);

}  // namespace swf::avm1
