/*
 * Keeps an object's own properties in a vector in insertion order, plus a hash map from lookup key
 * to vector slot; put, find and erase keep the map in step with the vector.
 */
#include "swf/avm1/object.h"

namespace swf::avm1 {

const Property* Object::find(const std::string& key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &props_[it->second];
}

Property* Object::find(const std::string& key) {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &props_[it->second];
}

Property& Object::put(const std::string& name, const std::string& key, Value value,
                      std::uint8_t flags) {
  if (Property* p = find(key)) {
    p->value = std::move(value);
    return *p;
  }
  // A replaced property keeps its first name and flags; a new one is appended, so its slot is the
  // old size.
  index_.emplace(key, static_cast<std::uint32_t>(props_.size()));
  props_.push_back(Property{name, std::move(value), nullptr, nullptr, flags});
  return props_.back();
}

bool Object::erase(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  const std::uint32_t slot = it->second;
  index_.erase(it);
  props_.erase(props_.begin() + slot);
  // Erasing shifts later properties down one slot, so every map index above the removed slot drops
  // by one.
  for (auto& entry : index_)
    if (entry.second > slot) --entry.second;
  return true;
}

}  // namespace swf::avm1
