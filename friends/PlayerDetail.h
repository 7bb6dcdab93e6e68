#pragma once

#include <string>

// How a player shown in a list relates to this player.
enum class ItemTypePlayerEnum {
  Friend = 0,
  Invitation = 1,  // this player has received that player's friend request
  Stranger = 2,
  Me = 3
};

enum class PlayerStateEnum {
  Online = 0,
  Offline = 1,
  SentChallenge = 2,
  Invitation = 3,
  Stranger = 4,
  SentAddFriend = 5
};

// The card of a player shown in a list: the relation, its state and the player's identity.
// The actions ask the friend service only when the relation and state allow them; each says
// whether it asked.
struct PlayerDetail {
  ItemTypePlayerEnum type = ItemTypePlayerEnum::Friend;
  PlayerStateEnum state = PlayerStateEnum::Offline;
  std::string nameID;

  static PlayerStateEnum GetDefaultState(ItemTypePlayerEnum type);
  static bool Accepts(ItemTypePlayerEnum type, PlayerStateEnum state);

  // Sets the type and its default state.
  void SetType(ItemTypePlayerEnum newType);
  // Ignored when the type does not accept the state.
  void SetState(PlayerStateEnum newState);
  void SetName(const std::string& identity) { nameID = identity; }

  // A stranger not asked yet: the friend request is sent and the card shows it sent.
  bool AddFriend();
  bool AcceptInvitationFriend();
  bool RefuseInvitationFriend();
  // An online friend: the friend challenge starts. False when the service refused it.
  bool ChallengeFriend();
  // A friend in any state.
  bool RemoveFriend();
};
