#pragma once
// Pieces of assembler text for scripts that call methods and build arrays and objects, so a
// test reads as the ActionScript it stands for.
#include <string>
#include <vector>

namespace avm1test {

// Pushes an array of the given literals (assembler operands), in order.
inline std::string arrayOf(const std::vector<std::string>& items) {
  std::string s = "push ";
  for (auto it = items.rbegin(); it != items.rend(); ++it) s += *it + ", ";
  return s + std::to_string(items.size()) + "\ninitArray\n";
}
// Pushes {name: value, ...}; `pairs` alternate names and values as operands.
inline std::string objectOf(const std::vector<std::string>& pairs) {
  std::string s = "push ";
  for (const std::string& p : pairs) s += p + ", ";
  return s + std::to_string(pairs.size() / 2) + "\ninitObject\n";
}
// Pushes the result of receiver.method(args), each argument given as code that pushes it;
// the receiver is code that pushes it too.
inline std::string callOnValue(const std::string& receiverCode, const std::string& method,
                               const std::vector<std::string>& args) {
  std::string s;
  for (auto it = args.rbegin(); it != args.rend(); ++it) s += *it + "\n";
  return s + "push " + std::to_string(args.size()) + "\n" + receiverCode + "\npush \"" + method + "\"\ncallMethod\n";
}
// receiver.method(args) for a variable `receiver`.
inline std::string callOn(const std::string& receiver, const std::string& method, const std::vector<std::string>& args) {
  return callOnValue("push \"" + receiver + "\"\ngetVariable", method, args);
}
// new ctor(args), each argument given as code that pushes it.
inline std::string construct(const std::string& ctor, const std::vector<std::string>& args) {
  std::string s;
  for (auto it = args.rbegin(); it != args.rend(); ++it) s += *it + "\n";
  return s + "push " + std::to_string(args.size()) + ", \"" + ctor + "\"\nnewObject\n";
}
inline std::string setVar(const std::string& name, const std::string& valueCode) {
  return "push \"" + name + "\"\n" + valueCode + "\nsetVariable\n";
}
inline std::string traceVar(const std::string& name) { return "push \"" + name + "\"\ngetVariable\ntrace\n"; }

}  // namespace avm1test
