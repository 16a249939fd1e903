// libFuzzer target over the ActionScript interpreter: the first byte picks the movie version,
// the rest is a block of actions run on the root clip of a small fake display tree; then the
// event entry points run (a clip method, listeners, intervals, garbage collection).
// Built and run by scripts/fuzz_avm1.sh (clang++ -fsanitize=fuzzer,address,undefined).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "avm1_fake_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  using namespace swf::avm1;
  const int version = 3 + data[0] % 8;
  Limits limits;
  limits.instructionsPerRun = 20'000;
  limits.millisecondsPerRun = 2000;
  limits.maxObjects = 50'000;
  limits.maxStringBytes = 1u << 16;
  limits.maxArrayLength = 1u << 14;
  limits.maxStackValues = 1u << 14;
  avm1test::FakeHost host;
  Vm vm(host, version, limits);
  host.vm = &vm;
  host.version = version;
  const ClipId mc = host.add("mc");
  host.add("inner", mc);
  const std::span<const std::uint8_t> actions(data + 1, size - 1);
  host.clips[mc].frameScripts[0].assign(actions.begin(), actions.end());
  vm.runActions(1, actions, version);
  vm.runActions(mc, actions, version);
  vm.callClipMethod(1, "onEnterFrame");
  vm.broadcast("Key", "onKeyDown");
  host.now += 10'000;
  vm.runIntervals();
  vm.collectGarbage();
  if (vm.callDepth != 0) std::abort();  // every run must unwind completely
  return 0;
}
