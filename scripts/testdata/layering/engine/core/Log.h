/*
 * Declares an empty class that has no state and no behaviour.
 */
#pragma once

class Log {};
