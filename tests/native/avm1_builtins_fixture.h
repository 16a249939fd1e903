#pragma once
// Scripts in the small test language run against a fake host that also loads text, keeps
// shared-object files in memory, has text fields with a format, and a view of its own size.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "action_assembler.h"
#include "avm1_fake_host.h"
#include "avm1_mini_script.h"

namespace avm1test {

class BuiltinsHost : public FakeHost {
 public:
  std::uint32_t loadData(const std::string& url, UrlMethod method, const std::string& variables) override {
    if (url.rfind("bad:", 0) == 0) return 0;  // an address the player would not fetch
    log.push_back("loadData " + url + " " + std::to_string(static_cast<int>(method)) + " " + variables);
    return nextTicket++;
  }
  std::uint32_t loadClip(ClipId target, int level, const std::string& url) override {
    if (url.rfind("bad:", 0) == 0) return 0;
    log.push_back("loadClip " + (target ? clips[target].name : "_level" + std::to_string(level)) + " " + url);
    return nextTicket++;
  }
  std::optional<std::string> readSharedObject(const std::string& file) override {
    auto it = files.find(file);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool writeSharedObject(const std::string& file, const std::string& bytes) override {
    if (diskFull) return false;
    files[file] = bytes;
    return true;
  }
  void removeSharedObject(const std::string& file) override { files.erase(file); }
  bool isTextField(ClipId c) override { return textFields.count(c) != 0; }
  std::optional<Value> textFieldGet(ClipId c, const std::string& name) override {
    if (name == "length") return Value(static_cast<double>(textLength));
    return FakeHost::textFieldGet(c, name);
  }
  std::optional<TextFieldFormat> textFieldFormat(ClipId c) override { return formats[c]; }
  bool setTextFieldFormat(ClipId c, const TextFieldFormat& f) override {
    TextFieldFormat& k = formats[c];
    // The parts given replace those held, as the player does it.
    if (f.font) k.font = f.font;
    if (f.size) k.size = f.size;
    if (f.color) k.color = f.color;
    if (f.bold) k.bold = f.bold;
    if (f.align) k.align = f.align;
    if (f.leftMargin) k.leftMargin = f.leftMargin;
    return true;
  }
  double viewWidth() override { return 800; }
  double viewHeight() override { return 600; }
  double screenWidth() override { return 1280; }
  double screenHeight() override { return 1024; }

  std::uint32_t nextTicket = 1;
  std::map<std::string, std::string> files;
  bool diskFull = false;
  std::set<ClipId> textFields;
  std::map<ClipId, TextFieldFormat> formats;
  int textLength = 0;
};

struct BuiltinsRun {
  explicit BuiltinsRun(int version = 7, Limits limits = {}) : vm(host, version, limits) {
    host.vm = &vm;
    host.version = version;
    mc = host.add("mc");
  }
  // Compiles and runs `source` on the root; false when the script was abandoned.
  bool run(const std::string& source) {
    return vm.runActions(1, testsupport::AssembleActions(MiniScript::compile(source)), host.version);
  }
  std::string traced() {
    std::string s = host.joined();
    host.traces.clear();
    return s;
  }
  BuiltinsHost host;
  Vm vm;
  ClipId mc;
};

}  // namespace avm1test
