/*
 * Starts text loads for script objects and delivers their results. StartDataLoad gets a ticket
 * from the host, records the receiver in vm.dataReceivers and resets its progress fields.
 * Vm::dataArrived later takes the receiver out by that ticket, records the byte count and calls
 * onData with the decoded text, or with undefined on failure. getBytesLoaded and getBytesTotal
 * read the hidden fields those two functions write.
 */
#include "swf/avm1/data_loads.h"

#include "swf/avm1/vm.h"
#include "swf/format/text_encoding.h"

namespace swf::avm1 {

namespace {

// Caps the loads waiting at once; further loads are refused.
constexpr std::size_t kMaxPendingDataLoads = 64;
// Caps headers at 64 name/value pairs, which is 128 array elements.
constexpr std::size_t kMaxRequestHeaders = 64;

Value getBytesLoaded(Vm& vm, Object* self, Args&) { return self ? vm.get(self, "__bytesLoaded") : Value(); }
Value getBytesTotal(Vm& vm, Object* self, Args&) { return self ? vm.get(self, "__bytesTotal") : Value(); }

// Headers are kept with the object; requests go out without them (the fetch sends none).
Value addRequestHeader(Vm& vm, Object* self, Args& a) {
  if (!self) return Value();
  Object* list = vm.get(self, "__headers").asObject();
  if (!list || list->kind != ObjectKind::Array) {
    list = vm.newArray();
    vm.hidden(self, "__headers", list);
  }
  std::vector<Value> pairs;
  // Takes either an array of alternating names and values or a name and value as two arguments. A
  // trailing unpaired element is ignored.
  if (Object* given = a[0].asObject(); given && given->kind == ObjectKind::Array) pairs = given->elements;
  else pairs = {a[0], a[1]};
  for (std::size_t i = 0; i + 1 < pairs.size() && list->elements.size() < kMaxRequestHeaders * 2; i += 2) {
    list->elements.push_back(Value(vm.toString(pairs[i])));
    list->elements.push_back(Value(vm.toString(pairs[i + 1])));
  }
  return Value();
}

}  // namespace

std::string DecodeLoadedText(Vm& vm, std::string bytes) {
  // Before version 6 the bytes are returned untouched.
  if (vm.version() < 6) return bytes;
  Object* system = vm.get(vm.global(), "System").asObject();
  if (system && vm.toBoolean(vm.get(system, "useCodepage"))) {
    std::string out;
    for (char32_t c : decodeGbk(bytes)) out += CharFromCode(static_cast<std::uint32_t>(c), TextEncoding::Utf8);
    return vm.checkedString(std::move(out));
  }
  // Strips the UTF-8 byte-order mark only when it leads the text.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  return bytes;
}

bool StartDataLoad(Vm& vm, Object* receiver, const std::string& url, UrlMethod method, const std::string& variables) {
  if (!receiver || url.empty() || vm.dataReceivers.size() >= kMaxPendingDataLoads) return false;
  const std::uint32_t ticket = vm.host().loadData(url, method, variables);
  // A ticket of 0 means the host will fetch nothing, so no receiver is recorded.
  if (!ticket) return false;
  vm.dataReceivers[ticket] = receiver;
  vm.hidden(receiver, "loaded", Value(false));
  vm.hidden(receiver, "__bytesLoaded", Value(0.0));
  // The total stays undefined until the text arrives.
  vm.hidden(receiver, "__bytesTotal", Value());
  return true;
}

void InstallDataLoadMethods(Vm& vm, Object* proto) {
  vm.method(proto, "getBytesLoaded", getBytesLoaded);
  vm.method(proto, "getBytesTotal", getBytesTotal);
  vm.method(proto, "addRequestHeader", addRequestHeader);
}

bool Vm::dataArrived(std::uint32_t ticket, const std::optional<std::string>& text) {
  auto it = dataReceivers.find(ticket);
  if (it == dataReceivers.end()) return false;
  Object* receiver = it->second;
  // The entry is erased before the handler runs, so one ticket cannot be delivered twice.
  dataReceivers.erase(it);
  return topLevel("onData", [&] {
    if (text) {
      // Both counts are the raw byte length before decoding.
      const Value size(static_cast<double>(text->size()));
      hidden(receiver, "__bytesLoaded", size);
      hidden(receiver, "__bytesTotal", size);
    }
    const Value onData = get(receiver, "onData");
    if (onData.isObject()) call(onData, receiver, {text ? Value(DecodeLoadedText(*this, *text)) : Value()});
  });
}

}  // namespace swf::avm1
