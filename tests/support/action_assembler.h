#pragma once
// Action bytecode written by mnemonic, one action per line, so tests read as scripts:
//
//   constantPool "x" "y"
//   push c:0, 1            ; strings "..", numbers, true/false, null, undefined,
//   setVariable            ; r:N registers, c:N constants, f:1.5 (single precision)
//   loop:                  ; a label; jump and if take one
//   push "x"
//   getVariable
//   if loop
//   defineFunction2 f(r:1 a, b) regs=3 flags=0x1 {
//     ...
//   }
//   defineFunction g(a, b) { ... }     with { ... }
//   try e { ... } catch { ... } finally { ... }    (try r:2 { ... } catches into a register)
//   gotoFrame 3 / gotoLabel "x" / getUrl "url" "window" / setTarget "/a" / waitForFrame 2 1
//   waitForFrame2 1 / gotoFrame2 play [bias] / getUrl2 flags / storeRegister 1 / bytes 96 01 00
//
// Mnemonics are the action names (case-insensitive); `end` writes the end action. A line's
// text after ';' is a comment. An error (unknown name, bad operand, missing label) throws
// std::invalid_argument naming the line.
#include <cstdint>
#include <string_view>
#include <vector>

namespace testsupport {

std::vector<std::uint8_t> AssembleActions(std::string_view source);

}  // namespace testsupport
