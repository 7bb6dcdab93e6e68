/*
 * Declares an empty class for online/Lobby.cpp to include, without behaviour.
 */
#pragma once

class Host {};
