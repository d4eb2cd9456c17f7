// Names, words and phrases made letter by letter from the shared random
// sequence, so a seed always gives the same names.
#pragma once

#include <cstdint>
#include <string>

struct NameGenerator {
    int32_t lastRoll = 1;      // whole number of the last letter draw, 1..99
    std::string buffer = " ";  // text under construction

    std::string pickLetter();               // one lower-case letter, one draw
    std::string pickCapital();              // one capital letter, one draw
    std::string makeName(int length);       // capital + lower case, n+1 letters, 2 draws each
    std::string makeWord(int length);       // lower case, n+1 letters, 1 draw each
    std::string makePhrase(int wordCount);  // words each preceded by a space
};

// The lower-case letter the table gives a whole-number roll.
char letterForRoll(int32_t roll);
