// Array: construction, the stack and queue methods, slicing, joining and sorting.
#include <cmath>

#include "swf/avm1/vm.h"

namespace swf::avm1 {

namespace {

// Bit values of the sort flags; InstallArrayBuiltins publishes the same numbers on Array.
enum SortFlags { kCaseInsensitive = 1, kDescending = 2, kUniqueSort = 4, kReturnIndexedArray = 8, kNumeric = 16 };

// Each caller answers nullptr with its own empty result: undefined, an empty string or a new empty
// array.
Object* self(Vm& vm, Object* o) {
  if (!o || o->kind != ObjectKind::Array) {
    // Array methods on other objects: treat them as empty arrays made on the spot.
    (void)vm;
    return nullptr;
  }
  return o;
}

// Maps a start or end argument into 0..length: NaN gives 0 and negatives count back from the end.
// Example: with length 5, -2 gives 3, -9 gives 0 and 7 gives 5.
double relativeIndex(double i, std::size_t length) {
  const double n = static_cast<double>(length);
  if (std::isnan(i)) return 0;
  i = ToInteger(i);
  if (i < 0) return std::max(0.0, n + i);
  return std::min(i, n);
}

Value arrayConstruct(Vm& vm, Object* obj, Args& a) {
  obj->kind = ObjectKind::Array;
  // A single numeric argument is a length, not an element; a negative or fractional number sets no
  // length.
  if (a.size() == 1 && a[0].isNumber()) {
    const double n = a[0].asNumber();
    if (n >= 0 && n == std::floor(n)) {
      // The length is checked, capped at 4294967295 for the check, and its memory is charged
      // before resize allocates it.
      vm.checkArrayLength(static_cast<std::size_t>(std::min(n, 4294967295.0)));
      vm.charge(static_cast<std::size_t>(n) * sizeof(Value));
      obj->elements.resize(static_cast<std::size_t>(n));
    }
    return Value(obj);
  }
  vm.checkArrayLength(a.size());
  vm.chargeValues(a.list);
  obj->elements = a.list;
  return Value(obj);
}
// Array(...) called without new builds a fresh array and fills it as the constructor would.
Value arrayCall(Vm& vm, Object*, Args& a) {
  Object* obj = vm.newArray();
  return arrayConstruct(vm, obj, a);
}

Value push(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value();
  // The new length is checked and the memory charged before any element is added.
  vm.checkArrayLength(arr->elements.size() + a.size());
  vm.chargeValues(a.list);
  for (const Value& v : a.list) arr->elements.push_back(v);
  return Value(static_cast<double>(arr->elements.size()));
}
Value pop(Vm& vm, Object* o, Args&) {
  Object* arr = self(vm, o);
  if (!arr || arr->elements.empty()) return Value();
  Value v = arr->elements.back();
  arr->elements.pop_back();
  return v;
}
Value shift(Vm& vm, Object* o, Args&) {
  Object* arr = self(vm, o);
  if (!arr || arr->elements.empty()) return Value();
  Value v = arr->elements.front();
  // Erasing the first element moves every remaining element down one place.
  arr->elements.erase(arr->elements.begin());
  return v;
}
Value unshift(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value();
  vm.checkArrayLength(arr->elements.size() + a.size());
  vm.chargeValues(a.list);
  arr->elements.insert(arr->elements.begin(), a.list.begin(), a.list.end());
  return Value(static_cast<double>(arr->elements.size()));
}

std::string joinArray(Vm& vm, Object* arr, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < arr->elements.size(); ++i) {
    if (i) out += sep;
    const Value& v = arr->elements[i];
    // Below version 7 an undefined element joins as an empty string; from version 7 on it joins as
    // "undefined".
    if (!v.isUndefined() || vm.version() >= 7) out += v.isUndefined() ? "undefined" : vm.toString(v);
    // The growing result goes through checkedString, and every element counts one instruction
    // against the VM.
    vm.checkedString(out);
    vm.countInstructions(1);
  }
  return out;
}
Value join(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value("");
  // An undefined separator means a comma, so join() gives the same text as toString().
  return Value(joinArray(vm, arr, a[0].isUndefined() ? "," : vm.toString(a[0])));
}
Value toString(Vm& vm, Object* o, Args&) {
  Object* arr = self(vm, o);
  if (!arr) return Value("");
  return Value(joinArray(vm, arr, ","));
}
Value reverse(Vm& vm, Object* o, Args&) {
  Object* arr = self(vm, o);
  if (arr) std::reverse(arr->elements.begin(), arr->elements.end());
  // Returns the object it was called on, whether or not it is an array.
  return Value(o);
}
Value concat(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  // A non-array this starts from an empty list; array arguments are flattened one level and any
  // other value is appended as one element.
  std::vector<Value> out = arr ? arr->elements : std::vector<Value>{};
  for (const Value& v : a.list) {
    Object* other = v.asObject();
    if (other && other->kind == ObjectKind::Array) {
      vm.checkArrayLength(out.size() + other->elements.size());
      out.insert(out.end(), other->elements.begin(), other->elements.end());
    } else {
      out.push_back(v);
    }
  }
  return Value(vm.newArray(std::move(out)));
}
Value slice(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value(vm.newArray());
  const std::size_t n = arr->elements.size();
  // Example: with length 5, slice(-3) gives from 2 and to 5, elements 2 to 4; from at or past to
  // gives an empty array.
  const auto from = static_cast<std::size_t>(relativeIndex(vm.toNumber(a[0]), n));
  const auto to = a[1].isUndefined() ? n : static_cast<std::size_t>(relativeIndex(vm.toNumber(a[1]), n));
  std::vector<Value> out;
  if (from < to) out.assign(arr->elements.begin() + from, arr->elements.begin() + to);
  return Value(vm.newArray(std::move(out)));
}
Value splice(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr || a.size() == 0) return Value();
  const std::size_t n = arr->elements.size();
  const auto from = static_cast<std::size_t>(relativeIndex(vm.toNumber(a[0]), n));
  // Without a count, everything from `from` to the end is removed.
  std::size_t count = n - from;
  if (a.size() > 1) {
    const double c = ToInteger(vm.toNumber(a[1]));
    // The count is clamped to 0..n-from, so the removed run never passes the end; NaN or a count
    // at or below zero removes nothing.
    count = std::isnan(c) || c <= 0 ? 0 : static_cast<std::size_t>(std::min(c, static_cast<double>(n - from)));
  }
  // The removed elements are copied before the erase so they can be returned as a new array.
  std::vector<Value> removed(arr->elements.begin() + from, arr->elements.begin() + from + count);
  arr->elements.erase(arr->elements.begin() + from, arr->elements.begin() + from + count);
  // Arguments after the first two are inserted where the removed run began.
  if (a.size() > 2) {
    vm.checkArrayLength(arr->elements.size() + a.size() - 2);
    vm.chargeValues(std::vector<Value>(a.list.begin() + 2, a.list.end()));
    arr->elements.insert(arr->elements.begin() + from, a.list.begin() + 2, a.list.end());
  }
  return Value(vm.newArray(std::move(removed)));
}

// A merge sort that stays safe and finishes whatever a script's comparison answers.
template <typename Less>
void mergeSort(std::vector<std::size_t>& order, Less less) {
  // Bottom-up: each pass merges neighbouring runs of `width` indices from order into tmp and then
  // swaps the two, so order holds each pass's result. Every index is copied exactly once per pass
  // whatever `less` answers, so the result is always a permutation of the indices.
  std::vector<std::size_t> tmp(order.size());
  for (std::size_t width = 1; width < order.size(); width *= 2) {
    for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
      // Runs at the end may be short or empty, so mid and hi are clipped to the size.
      const std::size_t mid = std::min(lo + width, order.size()), hi = std::min(lo + 2 * width, order.size());
      // The right run's index is taken only when it is strictly less, which keeps equal elements
      // in their original order.
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(order[j], order[i]) ? order[j++] : order[i++];
      while (i < mid) tmp[k++] = order[i++];
      while (j < hi) tmp[k++] = order[j++];
    }
    order.swap(tmp);
  }
}

int compareByFlags(Vm& vm, const Value& x, const Value& y, int flags) {
  // Numeric order; NaN sorts after every number and ties with another NaN.
  if (flags & kNumeric) {
    const double a = vm.toNumber(x), b = vm.toNumber(y);
    if (a < b) return -1;
    if (a > b) return 1;
    if (std::isnan(a) != std::isnan(b)) return std::isnan(a) ? 1 : -1;
    return 0;
  }
  // Otherwise byte order of the strings, each byte lowered first when CASEINSENSITIVE is set.
  std::string a = vm.toString(x), b = vm.toString(y);
  if (flags & kCaseInsensitive) {
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return a < b ? -1 : a > b ? 1 : 0;
}

// A comparison function's answer counts by its sign only: 0.5 is "after", NaN is "equal".
int signOf(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

// Sorts the element indices with `compare` (stable: equal elements keep their order), then
// applies the result as the flags ask: UNIQUESORT gives 0 and leaves the array as it was when
// two elements are equal, RETURNINDEXEDARRAY gives the sorted indices and leaves the array.
template <typename Compare>
Value sortBy(Vm& vm, Object* arr, int flags, Compare compare) {
  // The indices refer into this snapshot and the result is built from it, so edits made during a
  // comparison cannot invalidate them and are replaced by the sorted elements.
  const std::vector<Value> items = arr->elements;  // the comparison may change the array
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // DESCENDING flips the sign of every comparison; sortOn clears it and applies a direction per
  // field instead.
  const int direction = (flags & kDescending) ? -1 : 1;
  auto counted = [&](std::size_t x, std::size_t y) {
    // Every comparison, in the sort and in the unique check, counts one instruction against the
    // VM.
    vm.countInstructions(1);
    return direction * compare(items[x], items[y]);
  };
  mergeSort(order, [&](std::size_t x, std::size_t y) { return counted(x, y) < 0; });
  // Only neighbours in sorted order are compared again. Example: [3,1,3] sorts to indices 1,0,2,
  // and items 0 and 2 compare equal, so the answer is 0.
  if (flags & kUniqueSort) {
    for (std::size_t i = 1; i < order.size(); ++i)
      if (counted(order[i - 1], order[i]) == 0) return Value(0.0);
  }
  if (flags & kReturnIndexedArray) {
    std::vector<Value> indices;
    indices.reserve(order.size());
    // Example: [30,10,20] gives [1,2,0].
    for (std::size_t i : order) indices.push_back(Value(static_cast<double>(i)));
    return Value(vm.newArray(std::move(indices)));
  }
  std::vector<Value> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(items[i]);
  // The array is replaced only when neither UNIQUESORT returned 0 nor RETURNINDEXEDARRAY asked for
  // indices.
  arr->elements = std::move(sorted);
  return Value(arr);
}

// sort(), sort(flags), sort(compare), sort(compare, flags).
Value sort(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value();
  Value compare;
  int flags = 0;
  // A function as the first argument is the comparison, and the flags then come from the second;
  // otherwise the first argument holds the flags.
  if (a[0].isObject() && a[0].asObject()->kind == ObjectKind::Function) {
    compare = a[0];
    flags = ToInt32(vm.toNumber(a[1]));
  } else {
    flags = ToInt32(vm.toNumber(a[0]));
  }
  // compare stays a default Value, not an object, unless a function was given.
  if (compare.isObject())
    return sortBy(vm, arr, flags, [&](const Value& x, const Value& y) {
      // The function gets no this object and the two elements as arguments.
      return signOf(vm.toNumber(vm.call(compare, nullptr, {x, y})));
    });
  return sortBy(vm, arr, flags, [&](const Value& x, const Value& y) { return compareByFlags(vm, x, y, flags); });
}

// sortOn(name or [names], flags or [flags]): one flags value for every field, or one per
// field; with a list, UNIQUESORT and RETURNINDEXEDARRAY are read from its first entry.
Value sortOn(Vm& vm, Object* o, Args& a) {
  Object* arr = self(vm, o);
  if (!arr) return Value();
  std::vector<std::string> fields;
  // Either one field name or an array of names, each converted with toString.
  if (Object* list = a[0].asObject(); list && list->kind == ObjectKind::Array) {
    for (const Value& v : list->elements) fields.push_back(vm.toString(v));
  } else {
    fields.push_back(vm.toString(a[0]));
  }
  Object* flagList = a[1].asObject();
  // Example: sortOn(["a","b"], [NUMERIC]) compares a numerically and b as strings with no flags,
  // since a missing per-field entry counts as 0.
  const bool perField = flagList && flagList->kind == ObjectKind::Array;
  const int flags = perField ? (flagList->elements.empty() ? 0 : ToInt32(vm.toNumber(flagList->elements[0])))
                             : ToInt32(vm.toNumber(a[1]));
  std::vector<int> fieldFlags;
  for (std::size_t i = 0; i < fields.size(); ++i)
    fieldFlags.push_back(perField ? (i < flagList->elements.size() ? ToInt32(vm.toNumber(flagList->elements[i])) : 0)
                                  : flags);
  // The direction of each field is its own; sortBy applies none of its own.
  return sortBy(vm, arr, flags & ~kDescending, [&](const Value& x, const Value& y) {
    // Fields are compared in order and the first that differs decides, with its own DESCENDING
    // applied; elements equal on every field keep their original order.
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const int c = compareByFlags(vm, vm.getMember(x, fields[f]), vm.getMember(y, fields[f]), fieldFlags[f]);
      if (c != 0) return (fieldFlags[f] & kDescending) ? -c : c;
    }
    return 0;
  });
}

}  // namespace

// Creates the prototype and the Array constructor, links them through hidden prototype and
// constructor properties, installs the methods and flag constants, and publishes Array on the
// global object. arrayProto is stored on the VM before any method is added.
void InstallArrayBuiltins(Vm& vm) {
  Object* proto = vm.newObject();
  vm.arrayProto = proto;
  Object* array = vm.newNative(arrayCall, arrayConstruct);
  vm.hidden(array, "prototype", proto);
  vm.hidden(proto, "constructor", array);
  vm.method(proto, "push", push);
  vm.method(proto, "pop", pop);
  vm.method(proto, "shift", shift);
  vm.method(proto, "unshift", unshift);
  vm.method(proto, "join", join);
  vm.method(proto, "toString", toString);
  vm.method(proto, "reverse", reverse);
  vm.method(proto, "concat", concat);
  vm.method(proto, "slice", slice);
  vm.method(proto, "splice", splice);
  vm.method(proto, "sort", sort);
  vm.method(proto, "sortOn", sortOn);
  // These numbers match the SortFlags values that sort and sortOn test.
  vm.hidden(array, "CASEINSENSITIVE", Value(1.0));
  vm.hidden(array, "DESCENDING", Value(2.0));
  vm.hidden(array, "UNIQUESORT", Value(4.0));
  vm.hidden(array, "RETURNINDEXEDARRAY", Value(8.0));
  vm.hidden(array, "NUMERIC", Value(16.0));
  vm.hidden(vm.global(), "Array", array);
}

}  // namespace swf::avm1
