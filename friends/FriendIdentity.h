#pragma once

#include <string>
#include <string_view>
#include <vector>

// A player's identity string: the nickname, "#", and the unique id in decimal ("Alice#1234").
// It is the player's display name on the back-end and its id part is the player's chat user id.
// Two identities name the same player when their id parts are equal. A text without "#", or
// with nothing behind its last "#", is not an identity, and every list rule below ignores it.
namespace FriendIdentity {

// The text behind the last "#" (the chat user id); empty when there is none.
std::string_view IdPart(std::string_view identity);
// The text before the first "#" (the whole text when there is none).
std::string_view NickName(std::string_view identity);
bool IsIdentity(std::string_view identity);
// Both are identities with equal id parts ("12" and "123" are different players).
bool SameId(std::string_view a, std::string_view b);
std::string Make(std::string_view nickName, std::string_view id);

// The list entry rule: a text that is no identity changes nothing; the first entry with the
// same id is replaced in place when it differs (the player changed nickname); otherwise the
// identity is appended.
void AddPlayerIntoList(std::vector<std::string>& list, const std::string& identity);
// Removes every entry naming the same player; true when one was removed.
bool RemovePlayerFromList(std::vector<std::string>& list, std::string_view identity);
// The first entry naming the player with this chat user id, or null.
const std::string* FindById(const std::vector<std::string>& list, std::string_view id);

}  // namespace FriendIdentity
