// libFuzzer target over the ActionScript interpreter: the first byte picks the movie version,
// the rest is a block of actions run on the root clip of a small fake display tree; then the
// event entry points run (a clip method, listeners, intervals, garbage collection).
// The same actions then run in a real player, as the first frame's script of a small movie with
// a clip and a text field bound to a variable: the drawing methods draw, text fields change,
// and every load the script asks for is answered at once (variables from the input's bytes,
// movies with the movie itself, so loads nest until the player's caps stop them).
// Built and run by `scripts/fuzz.sh avm1`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "avm1_fake_host.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

std::vector<std::uint8_t> movieAround(int version, std::span<const std::uint8_t> actions) {
  swfwrite::SwfBuilder b;
  b.version = static_cast<std::uint8_t>(version);
  b.xmax = b.ymax = 2000;
  b.frameCount = 2;
  swfwrite::ShapeBuilder s(3, swfwrite::Styles{{swfwrite::Fill::solid({255, 0, 0, 255})}, {}});
  s.select(1, 0, 0).rectangle(0, 0, 200, 200);
  b.defineShape(1, s, 0, 200, 0, 200);
  swfwrite::Tags body;
  body.place(1, 1).showFrame().end();
  b.defineSprite(2, 1, body);
  b.exportAsset(2, "box");
  swfwrite::EditTextDef text;
  text.id = 3;
  text.variable = "v";
  text.text = "t";
  b.tag(37, swfwrite::defineEditText(text));
  swfwrite::Place clip;
  clip.character = 2;
  clip.name = "mc";
  b.placeObject2(clip);
  swfwrite::Place field;
  field.character = 3;
  field.depth = 2;
  field.name = "t";
  b.placeObject2(field);
  swfwrite::Bytes code(actions.begin(), actions.end());
  code.push_back(0);
  b.doAction({code}).showFrame();
  b.showFrame().end();
  return b.fws();
}

void playInPlayer(int version, std::span<const std::uint8_t> actions) {
  const std::vector<std::uint8_t> movie = movieAround(version, actions);
  swf::PlayerOptions po;
  po.maxInstances = 256;
  po.scripts.instructionsPerRun = 20'000;
  po.scripts.instructionsPerFrame = 60'000;
  po.scripts.millisecondsPerRun = 200;
  po.scripts.millisecondsPerFrame = 400;
  po.scripts.maxObjects = 20'000;
  po.scripts.maxStringBytes = 1u << 16;
  po.scripts.maxArrayLength = 1u << 12;
  po.scripts.maxHeldBytes = 32u << 20;
  auto loaded = swf::Player::load(movie, po);
  if (!loaded.ok()) return;
  swf::Player& player = **loaded;
  std::vector<std::pair<std::uint32_t, std::string>> asked;
  player.scriptHooks().movieFolder = "C:\\m\\";
  player.scriptHooks().fetch = [&](std::uint32_t ticket, const std::string& address) {
    asked.emplace_back(ticket, address);
  };
  swf::View view;
  view.width = 32;
  view.height = 32;
  swf::render::Surface surface;
  for (int frame = 0; frame < 4; ++frame) {
    player.step();
    std::vector<std::pair<std::uint32_t, std::string>> now;
    now.swap(asked);
    for (auto& [ticket, address] : now) {
      if (address.size() % 3 == 0) player.deliver(ticket, std::nullopt);
      else if (address.find(".txt") != std::string::npos) player.deliver(ticket, std::vector<std::uint8_t>(actions.begin(), actions.end()));
      else player.deliver(ticket, movie);
    }
    (void)player.takeReplacement();
    player.mouseMove(5, 5);
    player.mouseDown();
    player.mouseUp();
    player.draw(surface, view);
  }
}

}  // namespace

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
  limits.maxHeldBytes = 32u << 20;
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
  playInPlayer(version, actions);
  return 0;
}
