/*
 * Compiles the small script language described below into assembler text by recursive descent, and
 * throws on the first error. compile() reads statements until the input runs out. A statement
 * either starts with a keyword or is an expression that is then used as an assignment target or
 * thrown away. Expressions go from expression() to sum(), unary(), and then postfix() over
 * primary(), and each returns a Ref so a name or member can still become a store or a load. The
 * only state is the borrowed source text, a cursor into it and a label counter shared by every if.
 */
#pragma once
// A small script language compiled to assembler text, for tests of the built-in classes:
//
//   x = new XML("<a b=\"1\">t</a>"); trace(x.firstChild.attributes.b);
//   lv.onLoad = function(ok) { trace("loaded " + ok); };
//   if (a == 1) { trace("one"); } else { trace("other"); }
//
// Statements: expression; name = expr; a.b = expr; a[i] = expr; trace(expr); return expr;
// if/else. Expressions: numbers, "strings" (assembler escapes), true false null undefined,
// [a, b], typeof, names, a.b, a[i], calls, new C(...), new a.C(...), function(p, q) { ... }, + == < !, (...).
// An error throws std::invalid_argument.
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace avm1test {

class MiniScript {
 public:
  // Each call makes a fresh parser, so labels restart at 0 for every compiled script.
  static std::string compile(const std::string& source) {
    MiniScript m(source);
    std::string out;
    while (!m.atEnd()) out += m.statement();
    return out;
  }

 private:
  // A parsed expression whose code is not final yet. A Var or Member becomes a getVariable or
  // getMember when read, a setVariable or setMember when assigned, and a callFunction or
  // callMethod when called.
  struct Ref {
    enum Kind { Value, Var, Member } kind = Value;
    std::string code;  // Value: the code; Var: the name; Member: the object's code
    std::string key;   // Member: the key's code
  };

  // Only a reference to the source is kept, so the string must outlive the parser; compile() keeps
  // it alive for the whole run.
  explicit MiniScript(const std::string& s) : s_(s) {}

  [[noreturn]] void fail(const std::string& what) {
    // pos_ in the message is the character offset where parsing stopped.
    throw std::invalid_argument("mini script: " + what + " at " + std::to_string(pos_));
  }
  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool atEnd() {
    skip();
    return pos_ >= s_.size();
  }
  bool peek(const std::string& t) {
    skip();
    return s_.compare(pos_, t.size(), t) == 0;
  }
  // A keyword only matches as a whole word: accept("new") fails on "newer", so that word is read
  // as a name. Punctuation matches as a plain prefix.
  bool accept(const std::string& t) {
    if (!peek(t)) return false;
    const bool word = std::isalpha(static_cast<unsigned char>(t[0]));
    if (word && pos_ + t.size() < s_.size() && isIdent(s_[pos_ + t.size()])) return false;
    pos_ += t.size();
    return true;
  }
  void expect(const std::string& t) {
    if (!accept(t)) fail("expected " + t);
  }
  static bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
  std::string ident() {
    skip();
    const std::size_t b = pos_;
    while (pos_ < s_.size() && isIdent(s_[pos_])) ++pos_;
    if (b == pos_) fail("expected a name");
    return s_.substr(b, pos_ - b);
  }

  std::string block() {
    expect("{");
    std::string out;
    while (!accept("}")) out += statement();
    return out;
  }

  std::string statement() {
    if (accept(";")) return "";
    if (accept("trace")) {
      expect("(");
      std::string out = value(expression()) + "trace\n";
      expect(")");
      accept(";");
      return out;
    }
    if (accept("return")) {
      std::string out = value(expression()) + "return\n";
      accept(";");
      return out;
    }
    if (accept("if")) {
      expect("(");
      const std::string cond = value(expression());
      expect(")");
      const std::string then = block();
      std::string otherwise = accept("else") ? block() : "";
      const std::string n = std::to_string(labels_++);
      // The label number is taken after both blocks are compiled, so an inner if gets a smaller
      // number than the if around it. The code negates the condition, jumps to elseN when it is
      // false, and the then branch jumps over the else part to endN.
      return cond + "not\nif else" + n + "\n" + then + "jump end" + n + "\nelse" + n + ":\n" + otherwise + "end" + n + ":\n";
    }
    // Any other statement is parsed as an expression first and only becomes an assignment if '='
    // follows it.
    Ref target = expression();
    if (accept("=")) {
      const std::string v = value(expression());
      accept(";");
      // The name is pushed before the value because the value must be on top for setVariable;
      // setMember gets the object, then the key, then the value.
      if (target.kind == Ref::Var) return "push \"" + target.code + "\"\n" + v + "setVariable\n";
      if (target.kind == Ref::Member) return target.code + target.key + v + "setMember\n";
      // A Value target such as "f() = 1" or "(a) = 1" cannot be stored to.
      fail("cannot assign");
    }
    accept(";");
    // A bare expression's result is popped so each statement leaves the stack as it found it.
    return value(target) + "pop\n";
  }

  std::string value(const Ref& r) {
    switch (r.kind) {
      case Ref::Var: return "push \"" + r.code + "\"\ngetVariable\n";
      case Ref::Member: return r.code + r.key + "getMember\n";
      case Ref::Value: break;
    }
    return r.code;
  }

  Ref expression() {
    Ref left = sum();
    // Only one comparison is taken per expression, and each side is a sum, so a == b + 1 compares
    // a with b + 1.
    if (accept("==")) return Ref{Ref::Value, value(left) + value(sum()) + "equals2\n", ""};
    if (accept("<")) return Ref{Ref::Value, value(left) + value(sum()) + "less2\n", ""};
    return left;
  }
  Ref sum() {
    Ref left = unary();
    while (!peek("==") && accept("+")) left = Ref{Ref::Value, value(left) + value(unary()) + "add2\n", ""};
    return left;
  }
  Ref unary() {
    if (accept("!")) return Ref{Ref::Value, value(unary()) + "not\n", ""};
    if (accept("typeof")) return Ref{Ref::Value, value(unary()) + "typeOf\n", ""};
    // Negation is compiled as 0 minus the operand: -3 becomes push 0, push 3, subtract.
    if (accept("-")) return Ref{Ref::Value, "push 0\n" + value(unary()) + "subtract\n", ""};
    return postfix(primary());
  }

  // The arguments are emitted last-first and followed by their count. For f(1, 2) the output is
  // push 2, push 1, push 2, which leaves the first argument just under the count.
  std::string arguments(std::size_t& count) {
    std::vector<std::string> args;
    if (!accept(")")) {
      do args.push_back(value(expression()));
      while (accept(","));
      expect(")");
    }
    count = args.size();
    std::string out;
    for (auto it = args.rbegin(); it != args.rend(); ++it) out += *it;
    return out + "push " + std::to_string(count) + "\n";
  }

  Ref postfix(Ref r) {
    for (;;) {
      if (accept(".")) {
        r = Ref{Ref::Member, value(r), "push \"" + ident() + "\"\n"};
      } else if (accept("[")) {
        const std::string obj = value(r);
        r = Ref{Ref::Member, obj, value(expression())};
        expect("]");
      } else if (accept("(")) {
        std::size_t n;
        const std::string args = arguments(n);
        if (r.kind == Ref::Var) r = Ref{Ref::Value, args + "push \"" + r.code + "\"\ncallFunction\n", ""};
        else if (r.kind == Ref::Member) r = Ref{Ref::Value, args + r.code + r.key + "callMethod\n", ""};
        else r = Ref{Ref::Value, args + r.code + "push undefined\ncallMethod\n", ""};
      } else {
        return r;
      }
    }
  }

  Ref primary() {
    skip();
    if (pos_ >= s_.size()) fail("unexpected end");
    const char c = s_[pos_];
    if (c == '(') {
      ++pos_;
      Ref r = expression();
      expect(")");
      // Wrapping the result as a Value means a parenthesized name can be read but not assigned.
      return Ref{Ref::Value, value(r), ""};
    }
    if (c == '[') {
      ++pos_;
      std::vector<std::string> items;
      if (!accept("]")) {
        do items.push_back(value(expression()));
        while (accept(","));
        expect("]");
      }
      std::string out;
      for (auto it = items.rbegin(); it != items.rend(); ++it) out += *it;
      return Ref{Ref::Value, out + "push " + std::to_string(items.size()) + "\ninitArray\n", ""};
    }
    if (c == '"') {
      const std::size_t b = pos_++;
      while (pos_ < s_.size() && s_[pos_] != '"') pos_ += s_[pos_] == '\\' ? 2 : 1;
      if (pos_ >= s_.size()) fail("unterminated string");
      ++pos_;
      return Ref{Ref::Value, "push " + s_.substr(b, pos_ - b) + "\n", ""};
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      const std::size_t b = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      return Ref{Ref::Value, "push " + s_.substr(b, pos_ - b) + "\n", ""};
    }
    for (const char* word : {"true", "false", "null", "undefined"})
      if (accept(word)) return Ref{Ref::Value, std::string("push ") + word + "\n", ""};
    if (accept("new")) {
      // After new only a dotted name is allowed, not any expression. A plain name builds with
      // newObject, and a.C builds with newMethod on a's C member.
      Ref ctor{Ref::Var, ident(), ""};
      while (accept(".")) ctor = Ref{Ref::Member, value(ctor), "push \"" + ident() + "\"\n"};
      expect("(");
      std::size_t n;
      const std::string args = arguments(n);
      if (ctor.kind == Ref::Var) return Ref{Ref::Value, args + "push \"" + ctor.code + "\"\nnewObject\n", ""};
      return Ref{Ref::Value, args + ctor.code + ctor.key + "newMethod\n", ""};
    }
    if (accept("function")) {
      expect("(");
      std::string params;
      if (!accept(")")) {
        // The parameter names are joined as "a, b" to fill the assembler's "defineFunction (a, b)"
        // form.
        do params += (params.empty() ? "" : ", ") + ident();
        while (accept(","));
        expect(")");
      }
      const std::string body = block();
      return Ref{Ref::Value, "defineFunction (" + params + ") {\n" + body + "}\n", ""};
    }
    return Ref{Ref::Var, ident(), ""};
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  // One counter serves the whole compile, nested blocks included, so no two ifs share a label.
  int labels_ = 0;
};

}  // namespace avm1test
