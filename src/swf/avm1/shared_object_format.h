#pragma once
// How SharedObject data is kept on disk, and which names may be stored at all.
//
// The file: "TLSO1\n", then one value. A value is a tag byte and its body: 'u' undefined,
// 'z' null, 't' true, 'f' false, 'n' eight bytes of a double (little-endian), 's' a string
// (u32 length, bytes), 'a' an array (u32 count, values), 'o' an object (u32 count, each a
// string name and a value). Objects met again on their own path (cycles) are written as null;
// functions and clips are left out, as are values nested deeper than a cap.
#include <optional>
#include <string>
#include <string_view>

namespace swf::avm1 {

class Vm;
struct Object;

// The file for getLocal(name, localPath): "name.sol", or "a~b~name.sol" for localPath "/a/b".
// Nothing for names or paths that could leave the movie's folder or make no file name: empty,
// "." or "..", separators, drive colons, wildcards, control bytes and NUL.
std::optional<std::string> SharedObjectFileName(std::string_view name, std::string_view localPath);

std::string EncodeSharedData(Vm& vm, Object* data);
// Fills `data` from stored bytes; false (and `data` left as it was) when they are not ours.
bool DecodeSharedData(Vm& vm, std::string_view bytes, Object* data);

}  // namespace swf::avm1
