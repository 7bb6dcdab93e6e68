/*
 * Declares an empty class for hosted/Timer.cpp to include, without behaviour.
 */
#pragma once

class Clock {};
