// The device's answer as the data buffer holds it: named groups of members, each member a set of
// text attributes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace host::bidi {

using Member = std::map<std::string, std::string>;
using Groups = std::map<std::string, std::vector<Member>>;

}  // namespace host::bidi
