#pragma once
// Loads of text into script objects (XML and LoadVars): the host fetches, the interpreter holds
// the object until the text arrives, then calls its onData, whose default turns the text into
// the object's content and calls onLoad(success).
#include <cstdint>
#include <optional>
#include <string>

#include "swf/avm1/host.h"

namespace swf::avm1 {

class Vm;

// Asks the host for `url`; false when it refused (no such place for this movie, no loading).
bool StartDataLoad(Vm& vm, Object* receiver, const std::string& url, UrlMethod method, const std::string& variables);
// Loaded bytes as script text: from version 6 on UTF-8 without a leading byte-order mark, or,
// when the script set System.useCodepage, the machine's code page (GBK) turned into UTF-8.
// Before version 6 the bytes are the movie's own text as they are.
std::string DecodeLoadedText(Vm& vm, std::string bytes);
// getBytesLoaded, getBytesTotal and addRequestHeader on a prototype.
void InstallDataLoadMethods(Vm& vm, Object* proto);

}  // namespace swf::avm1
