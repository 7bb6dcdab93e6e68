/*
 * Ties a player card's state to its relation and lets the two decide which friend requests may go
 * out. SetType picks the relation and resets the state, SetState then moves it within what Accepts
 * allows, and the actions check the card before passing nameID to the shared FriendController.
 * Call SetType before SetState, since the type set last decides which states are taken.
 */
#include "friends/PlayerDetail.h"

#include "friends/FriendController.h"

using Type = ItemTypePlayerEnum;
using State = PlayerStateEnum;

PlayerStateEnum PlayerDetail::GetDefaultState(ItemTypePlayerEnum type) {
  switch (type) {
    case Type::Friend:
      return State::Offline;
    case Type::Stranger:
      return State::Stranger;
    case Type::Invitation:
    case Type::Me:
      return State::Invitation;
  }
  return State::Offline;
}

bool PlayerDetail::Accepts(ItemTypePlayerEnum type, PlayerStateEnum state) {
  switch (type) {
    case Type::Friend:
      return state == State::Online || state == State::Offline || state == State::SentChallenge;
    case Type::Invitation:
      return state == State::Invitation;
    case Type::Stranger:
      return state == State::Stranger || state == State::SentAddFriend;
    // No state is accepted here, so SetState never changes a Me card and it keeps the default from
    // SetType.
    case Type::Me:
      return false;
  }
  return false;
}

void PlayerDetail::SetType(ItemTypePlayerEnum newType) {
  type = newType;
  state = GetDefaultState(newType);
}

void PlayerDetail::SetState(PlayerStateEnum newState) {
  if (Accepts(type, newState)) state = newState;
}

bool PlayerDetail::AddFriend() {
  if (type != Type::Stranger || state != State::Stranger) return false;
  FriendController::Instance().SendRequestAddFriend(nameID);
  // A second call now fails the check above and sends no second request.
  state = State::SentAddFriend;
  return true;
}

bool PlayerDetail::AcceptInvitationFriend() {
  if (type != Type::Invitation || state != State::Invitation) return false;
  FriendController::Instance().AcceptInvitationFriend(nameID);
  return true;
}

bool PlayerDetail::RefuseInvitationFriend() {
  if (type != Type::Invitation || state != State::Invitation) return false;
  FriendController::Instance().RefuseInvitationFriend(nameID);
  return true;
}

bool PlayerDetail::ChallengeFriend() {
  if (type != Type::Friend || state != State::Online) return false;
  return FriendController::Instance().ChallengeFriend(nameID);
}

bool PlayerDetail::RemoveFriend() {
  if (type != Type::Friend) return false;
  FriendController::Instance().Unfriend(nameID);
  return true;
}
