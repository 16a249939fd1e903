/*
 * Assembles a line-oriented text listing of actions into a byte vector for tests. The constructor
 * splits the source into numbered lines, cutting ';' comments outside quotes and dropping blank
 * lines. run hands these to block, which walks them with a shared index and writes each action as
 * a code byte, a little-endian 16-bit length and its data. Bodies of with, function definitions
 * and try blocks recurse through nestedBody, which stores the text after each closing brace in
 * closing_ so that tryBlock can chain catch and finally parts. Bad input throws, and Assembler's
 * own errors are std::invalid_argument naming the source line.
 */
#include "action_assembler.h"

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace testsupport {

namespace {

// Keys are lowercase because block lowercases each action name before the lookup, so "Play" and
// "PLAY" both match.
const std::map<std::string, std::uint8_t>& simpleActions() {
  static const std::map<std::string, std::uint8_t> table = {
      {"end", 0x00}, {"nextframe", 0x04}, {"previousframe", 0x05}, {"play", 0x06}, {"stop", 0x07},
      {"togglequality", 0x08}, {"stopsounds", 0x09}, {"add", 0x0A}, {"subtract", 0x0B},
      {"multiply", 0x0C}, {"divide", 0x0D}, {"equals", 0x0E}, {"less", 0x0F}, {"and", 0x10},
      {"or", 0x11}, {"not", 0x12}, {"stringequals", 0x13}, {"stringlength", 0x14},
      {"stringextract", 0x15}, {"pop", 0x17}, {"tointeger", 0x18}, {"getvariable", 0x1C},
      {"setvariable", 0x1D}, {"settarget2", 0x20}, {"stringadd", 0x21}, {"getproperty", 0x22},
      {"setproperty", 0x23}, {"clonesprite", 0x24}, {"removesprite", 0x25}, {"trace", 0x26},
      {"startdrag", 0x27}, {"enddrag", 0x28}, {"stringless", 0x29}, {"throw", 0x2A},
      {"castop", 0x2B}, {"implementsop", 0x2C}, {"randomnumber", 0x30}, {"mbstringlength", 0x31},
      {"chartoascii", 0x32}, {"asciitochar", 0x33}, {"gettime", 0x34}, {"mbstringextract", 0x35},
      {"mbchartoascii", 0x36}, {"mbasciitochar", 0x37}, {"delete", 0x3A}, {"delete2", 0x3B},
      {"definelocal", 0x3C}, {"callfunction", 0x3D}, {"return", 0x3E}, {"modulo", 0x3F},
      {"newobject", 0x40}, {"definelocal2", 0x41}, {"initarray", 0x42}, {"initobject", 0x43},
      {"typeof", 0x44}, {"targetpath", 0x45}, {"enumerate", 0x46}, {"add2", 0x47}, {"less2", 0x48},
      {"equals2", 0x49}, {"tonumber", 0x4A}, {"tostring", 0x4B}, {"pushduplicate", 0x4C},
      {"stackswap", 0x4D}, {"getmember", 0x4E}, {"setmember", 0x4F}, {"increment", 0x50},
      {"decrement", 0x51}, {"callmethod", 0x52}, {"newmethod", 0x53}, {"instanceof", 0x54},
      {"enumerate2", 0x55}, {"bitand", 0x60}, {"bitor", 0x61}, {"bitxor", 0x62}, {"bitlshift", 0x63},
      {"bitrshift", 0x64}, {"biturshift", 0x65}, {"strictequals", 0x66}, {"greater", 0x67},
      {"stringgreater", 0x68}, {"extends", 0x69}, {"call", 0x9E}};
  return table;
}

// number counts physical lines from 1, including dropped ones, so error messages point at the
// right source line; text is comment-free and trimmed, so it is never empty.
struct Line {
  int number;
  std::string text;
};

class Assembler {
 public:
  explicit Assembler(std::string_view source) {
    int n = 0;
    std::size_t pos = 0;
    // The <= also visits text after the last newline; when the source ends in '\n', that final
    // piece is empty and is dropped as blank.
    while (pos <= source.size()) {
      std::size_t nl = source.find('\n', pos);
      if (nl == std::string_view::npos) nl = source.size();
      std::string text(source.substr(pos, nl - pos));
      ++n;
      pos = nl + 1;
      // Strip comments outside strings, then blanks.
      bool quoted = false;
      for (std::size_t i = 0; i < text.size(); ++i) {
        // Inside a string a backslash skips the next character, so an escaped quote does not end
        // the string and a ';' inside quotes is kept.
        if (text[i] == '\\' && quoted) ++i;
        else if (text[i] == '"') quoted = !quoted;
        else if (text[i] == ';' && !quoted) text.resize(i);
      }
      const auto b = text.find_first_not_of(" \t\r");
      const auto e = text.find_last_not_of(" \t\r");
      if (b == std::string::npos) continue;
      lines_.push_back({n, text.substr(b, e - b + 1)});
    }
  }

  // block is called as top level, so a stray '}' fails there and the whole source must be
  // consumed.
  std::vector<std::uint8_t> run() {
    std::size_t i = 0;
    std::vector<std::uint8_t> out = block(i, false);
    if (i != lines_.size()) fail(lines_[i], "unexpected '}'");
    return out;
  }

 private:
  [[noreturn]] static void fail(const Line& line, const std::string& why) {
    throw std::invalid_argument("line " + std::to_string(line.number) + ": " + why + ": " + line.text);
  }

  // A sequence of actions up to a line starting with '}' (not consumed).
  std::vector<std::uint8_t> block(std::size_t& i, bool nested) {
    std::vector<std::uint8_t> out;
    std::map<std::string, std::size_t> labels;
    std::vector<std::tuple<std::size_t, std::string, Line>> fixups;  // offset field, label
    while (i < lines_.size()) {
      const Line& line = lines_[i];
      if (line.text[0] == '}') {
        if (!nested) fail(line, "unexpected '}'");
        break;
      }
      ++i;
      // A label is a line ending in ':' with no space; it records the current output offset, and
      // any number of jumps may target it before or after.
      if (line.text.back() == ':' && line.text.find(' ') == std::string::npos) {
        labels[line.text.substr(0, line.text.size() - 1)] = out.size();
        continue;
      }
      std::size_t sp = line.text.find_first_of(" \t");
      std::string name = line.text.substr(0, sp);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string rest = sp == std::string::npos ? "" : line.text.substr(line.text.find_first_not_of(" \t", sp));
      // The 16-bit offset is written as 0 and its position recorded, so forward labels can be
      // patched once the whole body is known.
      if (name == "jump" || name == "if") {
        out.push_back(name == "jump" ? 0x99 : 0x9D);
        put16(out, 2);
        fixups.emplace_back(out.size(), rest, line);
        put16(out, 0);
        continue;
      }
      if (auto it = simpleActions().find(name); it != simpleActions().end()) {
        if (!rest.empty()) fail(line, "takes no operand");
        out.push_back(it->second);
        // Codes at 0x80 or above are followed by a length field, written here as zero because
        // these actions take no data.
        if (it->second >= 0x80) put16(out, 0);
        continue;
      }
      std::vector<std::uint8_t> data;
      std::uint8_t code = 0;
      Cursor c{rest, 0, line};
      if (name == "push") {
        code = 0x96;
        pushItems(c, data);
      } else if (name == "constantpool") {
        code = 0x88;
        std::vector<std::string> strings;
        while (!c.done()) strings.push_back(c.string());
        put16(data, static_cast<std::uint16_t>(strings.size()));
        for (auto& s : strings) putString(data, s);
      } else if (name == "gotoframe") {
        code = 0x81;
        put16(data, static_cast<std::uint16_t>(c.integer()));
      } else if (name == "geturl") {
        code = 0x83;
        putString(data, c.string());
        putString(data, c.string());
      } else if (name == "waitforframe") {
        code = 0x8A;
        put16(data, static_cast<std::uint16_t>(c.integer()));
        data.push_back(static_cast<std::uint8_t>(c.integer()));
      } else if (name == "waitforframe2") {
        code = 0x8D;
        data.push_back(static_cast<std::uint8_t>(c.integer()));
      } else if (name == "settarget") {
        code = 0x8B;
        putString(data, c.string());
      } else if (name == "gotolabel") {
        code = 0x8C;
        putString(data, c.string());
      } else if (name == "storeregister") {
        code = 0x87;
        data.push_back(static_cast<std::uint8_t>(c.integer()));
      } else if (name == "geturl2") {
        code = 0x9A;
        data.push_back(static_cast<std::uint8_t>(c.integer()));
      } else if (name == "gotoframe2") {
        code = 0x9F;
        const std::string mode = c.word();
        const bool play = mode == "play";
        if (!play && mode != "stop") fail(line, "gotoFrame2 play|stop [bias]");
        if (c.done()) {
          data.push_back(play ? 1 : 0);
        } else {
          data.push_back(play ? 3 : 2);
          put16(data, static_cast<std::uint16_t>(c.integer()));
        }
      } else if (name == "bytes") {
        while (!c.done()) out.push_back(static_cast<std::uint8_t>(std::stoul(c.word(), nullptr, 16)));
        continue;
      } else if (name == "definefunction" || name == "definefunction2") {
        defineFunction(name == "definefunction2", c, i, out);
        continue;
      } else if (name == "with") {
        if (c.word() != "{") fail(line, "with {");
        std::vector<std::uint8_t> body = nestedBody(i);
        out.push_back(0x94);
        put16(out, 2);
        put16(out, static_cast<std::uint16_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        continue;
      } else if (name == "try") {
        tryBlock(c, i, out);
        continue;
      } else {
        fail(line, "unknown action");
      }
      if (!c.done()) fail(line, "too many operands");
      out.push_back(code);
      put16(out, static_cast<std::uint16_t>(data.size()));
      out.insert(out.end(), data.begin(), data.end());
    }
    for (const auto& [at, label, line] : fixups) {
      auto it = labels.find(label);
      if (it == labels.end()) fail(line, "no such label");
      // The offset is measured from the end of the 2-byte field, that is the start of the next
      // action. A jump whose code byte is at 10 has its field at 13, so a label at 30 gives 30 -
      // 15 = 15, and a label at 0 gives -15, stored as F1 FF.
      const long offset = static_cast<long>(it->second) - static_cast<long>(at + 2);
      out[at] = static_cast<std::uint8_t>(offset & 0xFF);
      out[at + 1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    }
    return out;
  }

  // The body after a line ending in '{', through its closing '}' (consumed, may carry text).
  std::vector<std::uint8_t> nestedBody(std::size_t& i) {
    std::vector<std::uint8_t> body = block(i, true);
    if (i >= lines_.size()) fail(lines_.back(), "missing '}'");
    closing_ = lines_[i].text.substr(1);
    const auto b = closing_.find_first_not_of(" \t");
    closing_ = b == std::string::npos ? "" : closing_.substr(b);
    ++i;
    return body;
  }

  // The operand text of one line, with a read position; line is kept for error messages.
  struct Cursor {
    std::string s;
    std::size_t pos;
    Line line;
    void skip() {
      while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == ',')) ++pos;
    }
    bool done() {
      skip();
      return pos >= s.size();
    }
    std::string string() {
      skip();
      if (pos >= s.size() || s[pos] != '"') fail(line, "expected a string");
      std::string out;
      for (++pos; pos < s.size() && s[pos] != '"'; ++pos) {
        if (s[pos] == '\\' && pos + 1 < s.size()) {
          ++pos;
          if (s[pos] == 'n') out += '\n';
          else if (s[pos] == 'x' && pos + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(pos + 1, 2), nullptr, 16));
            pos += 2;
          } else out += s[pos];
        } else {
          out += s[pos];
        }
      }
      if (pos >= s.size()) fail(line, "unterminated string");
      ++pos;
      return out;
    }
    std::string word() {
      skip();
      const std::size_t b = pos;
      // Words also stop at parentheses, so "a)" yields "a".
      while (pos < s.size() && s[pos] != ' ' && s[pos] != '\t' && s[pos] != ',' && s[pos] != '(' && s[pos] != ')')
        ++pos;
      if (b == pos) fail(line, "expected an operand");
      return s.substr(b, pos - b);
    }
    long integer() {
      const std::string w = word();
      try {
        // Base 0 accepts 0x-prefixed hex and leading-zero octal as well as decimal.
        return std::stol(w, nullptr, 0);
      } catch (...) {
        fail(line, "expected a number");
      }
    }
  };

  // Little-endian: 0x1234 is written as 34 12.
  static void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x & 0xFF));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
  }
  static void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    put16(v, static_cast<std::uint16_t>(x & 0xFFFF));
    put16(v, static_cast<std::uint16_t>(x >> 16));
  }
  static void putString(std::vector<std::uint8_t>& v, const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
  }

  // Each item is a type byte and its value: strings 0 plus a NUL-terminated string, null 2,
  // undefined 3, booleans 5 plus one byte, r:N 4 plus one byte, c:N 8 plus one byte or 9 plus 16
  // bits, and f: 1 plus the float's 32 bits.
  void pushItems(Cursor& c, std::vector<std::uint8_t>& data) {
    while (!c.done()) {
      // done() has already skipped separators, so this character is the start of the next item.
      if (c.s[c.pos] == '"') {
        data.push_back(0);
        putString(data, c.string());
        continue;
      }
      const std::string w = c.word();
      if (w == "null") data.push_back(2);
      else if (w == "undefined") data.push_back(3);
      else if (w == "true" || w == "false") data.push_back(5), data.push_back(w == "true");
      else if (w.rfind("r:", 0) == 0) data.push_back(4), data.push_back(static_cast<std::uint8_t>(std::stoi(w.substr(2))));
      else if (w.rfind("c:", 0) == 0) {
        const int n = std::stoi(w.substr(2));
        if (n < 256) data.push_back(8), data.push_back(static_cast<std::uint8_t>(n));
        else data.push_back(9), put16(data, static_cast<std::uint16_t>(n));
      } else if (w.rfind("f:", 0) == 0) {
        const float f = std::stof(w.substr(2));
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        data.push_back(1);
        put32(data, bits);
      } else {
        double d;
        try {
          d = std::stod(w);
        } catch (...) {
          fail(c.line, "bad push item '" + w + "'");
        }
        // Whole numbers within the 32-bit signed range take type 7: "3" gives 07 03 00 00 00.
        // Fractions, larger values and -0 (kept apart by its sign bit) take type 6, with the
        // double's high 32 bits written before its low 32 bits.
        if (d == std::trunc(d) && std::fabs(d) < 2147483648.0 && !(d == 0 && std::signbit(d))) {
          data.push_back(7);
          put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
        } else {
          std::uint64_t bits;
          std::memcpy(&bits, &d, 8);
          data.push_back(6);
          put32(data, static_cast<std::uint32_t>(bits >> 32));
          put32(data, static_cast<std::uint32_t>(bits));
        }
      }
    }
  }

  // defineFunction name(a, b) {   |   defineFunction2 name(r:1 a, b) regs=N flags=X {
  void defineFunction(bool v2, Cursor& c, std::size_t& i, std::vector<std::uint8_t>& out) {
    // The name is whatever precedes '(', with trailing spaces cut. A parameter may carry an r:N
    // register prefix, which only defineFunction2 writes out. Options are read until a "{" word;
    // without one, word() fails.
    const Line line = c.line;
    const std::size_t open = c.s.find('('), close = c.s.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open) fail(line, "expected (params)");
    std::string fname = c.s.substr(0, open);
    while (!fname.empty() && fname.back() == ' ') fname.pop_back();
    std::vector<std::pair<int, std::string>> params;
    Cursor p{c.s.substr(open + 1, close - open - 1), 0, line};
    while (!p.done()) {
      std::string w = p.word();
      int reg = 0;
      if (w.rfind("r:", 0) == 0) {
        reg = std::stoi(w.substr(2));
        w = p.word();
      }
      params.emplace_back(reg, w);
    }
    Cursor after{c.s.substr(close + 1), 0, line};
    int regs = 0, flags = 0;
    for (;;) {
      const std::string w = after.word();
      if (w == "{") break;
      if (w.rfind("regs=", 0) == 0) regs = std::stoi(w.substr(5), nullptr, 0);
      else if (w.rfind("flags=", 0) == 0) flags = std::stoi(w.substr(6), nullptr, 0);
      else fail(line, "unknown function option");
    }
    // The definition line was already consumed by block, so the body starts at the next line.
    std::vector<std::uint8_t> body = nestedBody(i);
    std::vector<std::uint8_t> data;
    putString(data, fname);
    put16(data, static_cast<std::uint16_t>(params.size()));
    if (v2) {
      data.push_back(static_cast<std::uint8_t>(regs));
      put16(data, static_cast<std::uint16_t>(flags));
    }
    for (const auto& [reg, name] : params) {
      if (v2) data.push_back(static_cast<std::uint8_t>(reg));
      putString(data, name);
    }
    // The length field covers the header data only, ending with the body size; the body follows
    // outside it.
    put16(data, static_cast<std::uint16_t>(body.size()));
    out.push_back(v2 ? 0x8E : 0x9B);
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
  }

  // try name { } catch { } finally { }   (each later part optional)
  void tryBlock(Cursor& c, std::size_t& i, std::vector<std::uint8_t>& out) {
    const Line line = c.line;
    // The first operand is the catch variable, either a name or an r:N register.
    std::string catchName = c.word();
    if (c.word() != "{") fail(line, "try name {");
    std::vector<std::uint8_t> tryBody = nestedBody(i), catchBody, finallyBody;
    bool hasCatch = false, hasFinally = false;
    // Each closing brace whose trailing text starts with "catch" or "finally" opens another body;
    // any other text ends the statement.
    for (;;) {
      if (closing_.rfind("catch", 0) == 0) {
        hasCatch = true;
        catchBody = nestedBody(i);
      } else if (closing_.rfind("finally", 0) == 0) {
        hasFinally = true;
        finallyBody = nestedBody(i);
      } else {
        break;
      }
    }
    const bool inRegister = catchName.rfind("r:", 0) == 0;
    std::vector<std::uint8_t> data;
    // The flag bits are 4 when the catch variable is a register, 2 when there is a finally body
    // and 1 when there is a catch body. A missing body has size 0.
    data.push_back(static_cast<std::uint8_t>((inRegister ? 4 : 0) | (hasFinally ? 2 : 0) | (hasCatch ? 1 : 0)));
    put16(data, static_cast<std::uint16_t>(tryBody.size()));
    put16(data, static_cast<std::uint16_t>(catchBody.size()));
    put16(data, static_cast<std::uint16_t>(finallyBody.size()));
    if (inRegister) data.push_back(static_cast<std::uint8_t>(std::stoi(catchName.substr(2))));
    else putString(data, catchName);
    out.push_back(0x8F);
    put16(out, static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), tryBody.begin(), tryBody.end());
    out.insert(out.end(), catchBody.begin(), catchBody.end());
    out.insert(out.end(), finallyBody.begin(), finallyBody.end());
  }

  std::vector<Line> lines_;
  // Written by nestedBody and read by tryBlock right after each body.
  std::string closing_;  // what followed the last '}' on its line
};

}  // namespace

// Errors from Assembler arrive as std::invalid_argument with the line number; bad numbers inside
// r:, c:, f: or options come from the std::sto* conversions instead.
std::vector<std::uint8_t> AssembleActions(std::string_view source) { return Assembler(source).run(); }

}  // namespace testsupport
