#pragma once

// The kinds of back-end request a failure is reported for.
enum class BackendApiType {
  Elo = 0,
  Search = 1,
  Friend = 2,
  OtherInvitation = 3,
  MyInvitation = 4,
  Login = 5
};
