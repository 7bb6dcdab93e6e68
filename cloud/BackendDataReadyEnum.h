#pragma once

// The kinds of back-end data whose readiness the back-end client tracks.
enum class BackendDataReadyEnum {
  Elo = 0,
  Search = 1,
  Friend = 2,
  OtherInvitation = 3,
  MyInvitation = 4
};
