#pragma once
// The keywords offered in the search box: titles of songs, cartoons and games.
#include <string>
#include <vector>

namespace web {

const std::vector<std::string>& PresetKeywords();

}  // namespace web
