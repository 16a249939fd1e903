// Writes seed inputs for the interpreter's fuzz target: small scripts that reach each family
// of actions, each prefixed by the version byte the target reads.
#include <cstdio>
#include <fstream>
#include <string>

#include "action_assembler.h"

int main(int argc, char** argv) {
  // With no output folder in argv[1], exits with status 2 before writing anything.
  if (argc < 2) return 2;
  // Adjacent string literals with no comma between them join into one script, so the drawing,
  // text-field and load scripts each become a single seed.
  const char* scripts[] = {
      "push \"a\", 1\nsetVariable\npush \"a\"\ngetVariable\ntrace\ngotoFrame 2\nplay\nstop",
      "constantPool \"x\" \"y\"\npush c:0, c:1\nsetVariable\nloop:\npush c:0\ngetVariable\nincrement\npush c:0\nstackSwap\nsetVariable\njump loop",
      "defineFunction f(a) {\n push \"a\"\n getVariable\n return\n}\npush 1, 1, \"f\"\ncallFunction\ntrace",
      "defineFunction2 g(r:1 a) regs=3 flags=0x1FF {\n push r:1, r:2\n add2\n return\n}\npush 2, 1, \"g\"\ncallFunction\ntrace",
      "push 3, 2, 1, 3\ninitArray\npush 0\nstackSwap\npush \"sort\"\ncallMethod\ntrace",
      "push \"k\", 1, 1\ninitObject\nwith {\n push \"k\"\n getVariable\n trace\n}",
      "try e {\n push 1\n throw\n} catch {\n push \"e\"\n getVariable\n trace\n} finally {\n push 2\n trace\n}",
      "push \"mc\", \"copy\", 3\ncloneSprite\npush \"/copy\", 0, 10\nsetProperty\npush \"copy\"\nremoveSprite",
      "push \"\\xE4\\xBD\\xA0a\", 1, 1\nmbStringExtract\nmbCharToAscii\ntrace\npush \"abc\"\nstringLength\ntrace",
      "push \"onEnterFrame\"\ndefineFunction () {\n push \"tick\"\n trace\n}\nsetVariable\npush 100\npush \"f\"\ngetVariable\npush 2, \"setInterval\"\ncallFunction",
      "push \"A\"\ngetVariable\npush \"B\"\ngetVariable\nextends\npush 0, \"B\"\nnewObject\npush \"A\"\ngetVariable\ninstanceOf\ntrace",
      "push \"http://x/\", \"_level1\"\ngetUrl2 0x81\npush \"mc:2\"\ncall\npush 2\ngotoFrame2 play 3\nwaitForFrame 1 1\nsetTarget \"mc\"\nstop",
      // Drawing, text fields and loads, for the run inside the player.
      "push 100, 255, 2, \"mc\"\ngetVariable\npush \"beginFill\"\ncallMethod\npop\n"
      "push 40, 30, 2, \"mc\"\ngetVariable\npush \"lineTo\"\ncallMethod\npop\n"
      "push 5, 9, 2, 1, 4, \"mc\"\ngetVariable\npush \"curveTo\"\ncallMethod\npop\n"
      "push 0, \"mc\"\ngetVariable\npush \"endFill\"\ncallMethod\npop",
      "push 20, 20, 5, 5, 3, \"f\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\npop\n"
      "push \"f\"\ngetVariable\npush \"htmlText\", \"<b>x</b>\"\nsetMember\npush \"v\", \"new\"\nsetVariable\n"
      "push \"t\"\ngetVariable\npush \"text\"\ngetMember\ntrace",
      "push \"a.swf\", 1, \"mc\"\ngetVariable\npush \"loadMovie\"\ncallMethod\npop\n"
      "push \"v.txt\", \"mc\"\ngetUrl2 0xC0\npush \"b.swf\", \"_level2\"\ngetUrl2 0\npush \"\", \"_level2\"\ngetUrl2 0",
  };
  // One file per script, the versions taken in turn: the fuzzer varies the version byte itself.
  int n = 0;
  for (const char* s : scripts) {
    // Versions cycle through 4, 5, 6, 7 by file index. It is computed before n is incremented on
    // the next line, so it matches that file's number.
    const int version = 4 + n % 4;
    const auto bytes = testsupport::AssembleActions(s);
    // The file is named seed_N inside the given folder. n++ happens only after the name is built,
    // so the first file is seed_0.
    std::ofstream out(std::string(argv[1]) + "/seed_" + std::to_string(n++), std::ios::binary);
    // The byte written is version - 3, which is 1 to 4. The fuzz target takes 3 + byte % 8, which
    // gives back the same version. For example, seed_5 has version 5, writes byte 2, and the
    // target reads 3 + 2 = 5.
    out.put(static_cast<char>(version - 3));
    // The assembled action bytes follow the version byte directly, because the target runs
    // everything after the first byte as actions.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
