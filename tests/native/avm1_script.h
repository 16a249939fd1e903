#pragma once
// Runs an assembled script on a fresh interpreter over a fake host and gives its trace output.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "action_assembler.h"
#include "avm1_fake_host.h"

namespace avm1test {

struct ScriptCase {
  const char* name;
  int version;
  const char* source;
  const char* expected;  // trace lines joined by '|'
};

inline void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// A movie of `version` with one clip "mc" under the root, and the script run on the root.
struct ScriptRun {
  explicit ScriptRun(int version, Limits limits = {}) : vm(host, version, limits) {
    host.vm = &vm;
    host.version = version;
    mc = host.add("mc");
  }
  bool run(const std::string& source, ClipId clip = 1) {
    return vm.runActions(clip, testsupport::AssembleActions(source), host.version);
  }
  FakeHost host;
  Vm vm;
  ClipId mc;
};

}  // namespace avm1test
