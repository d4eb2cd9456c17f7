// Rules of Area entry that stand on their own: a new companion's birth period
// and the text of the log line written when one is made.
#pragma once

#include <cstdint>
#include <string>

// From the draw d (5..79) and the Area's level: above 30 the level is taken
// off twice; never below 5.
int32_t companionBirthPeriod(int32_t draw, float level);

// The level as plain text: "1", "2.5", "3.14159".
std::string levelText(float level);
