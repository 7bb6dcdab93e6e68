/*
 * Takes identity strings apart at "#" and keeps lists of them unique by id. The views returned
 * point into the caller's text, so that text must outlive them.
 */
#include "friends/FriendIdentity.h"

#include <algorithm>

namespace FriendIdentity {

std::string_view IdPart(std::string_view identity) {
  const size_t hash = identity.rfind('#');
  if (hash == std::string_view::npos) return {};
  return identity.substr(hash + 1);
}

std::string_view NickName(std::string_view identity) {
  // Without "#", find gives npos and substr keeps the whole text. "A#B#12" gives "A" here, while
  // IdPart gives "12".
  return identity.substr(0, identity.find('#'));
}

bool IsIdentity(std::string_view identity) {
  return !IdPart(identity).empty();
}

bool SameId(std::string_view a, std::string_view b) {
  return IsIdentity(a) && IsIdentity(b) && IdPart(a) == IdPart(b);
}

std::string Make(std::string_view nickName, std::string_view id) {
  std::string identity(nickName);
  identity += '#';
  identity += id;
  return identity;
}

void AddPlayerIntoList(std::vector<std::string>& list, const std::string& identity) {
  if (!IsIdentity(identity)) return;
  for (std::string& entry : list) {
    if (!SameId(entry, identity)) continue;
    if (entry != identity) entry = identity;
    return;
  }
  list.push_back(identity);
}

bool RemovePlayerFromList(std::vector<std::string>& list, std::string_view identity) {
  if (!IsIdentity(identity)) return false;
  return std::erase_if(list, [&](const std::string& entry) { return SameId(entry, identity); }) > 0;
}

const std::string* FindById(const std::vector<std::string>& list, std::string_view id) {
  // An entry without "#" has an empty id part, which an empty id would match.
  if (id.empty()) return nullptr;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const std::string& entry) { return IdPart(entry) == id; });
  // The pointer refers into the list and dangles once that entry is moved or erased.
  return it == list.end() ? nullptr : &*it;
}

}  // namespace FriendIdentity
