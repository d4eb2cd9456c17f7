// The name generator: names, words and phrases built letter by letter from
// one letter-frequency table, every letter one draw of the shared random
// sequence, so a seed always gives the same names.
#include "world/name_generator.h"

#include <array>

#include "kit/kit.h"

namespace {

struct LetterRow {
    char lower;
    float bound;  // a roll strictly below it picks this row
};

// English letter frequencies, accumulated; rolls run 1..99, so the last four
// rows are never reached, and "k" comes only from 99.
constexpr std::array<LetterRow, 26> kLetters{{
    {'e', 11.42f}, {'a', 19.98f}, {'i', 27.92f}, {'r', 35.43f}, {'t', 42.89f}, {'o', 50.01f}, {'n', 56.42f},
    {'s', 61.97f}, {'l', 67.49f}, {'c', 72.23f}, {'u', 75.89f}, {'p', 79.16f}, {'m', 82.38f}, {'d', 85.51f},
    {'h', 88.27f}, {'g', 90.57f}, {'b', 92.69f}, {'y', 94.69f}, {'f', 96.16f}, {'v', 97.23f}, {'w', 98.17f},
    {'k', 99.01f}, {'x', 99.36f}, {'z', 99.60f}, {'q', 99.83f}, {'j', 100.0f},
}};

}  // namespace

char letterForRoll(int32_t roll) {
    for (size_t row = 0; row + 1 < kLetters.size(); ++row) {
        if (kLetters[row].bound > static_cast<float>(roll)) return kLetters[row].lower;
    }
    // The last row also takes a roll equal to its bound.
    if (static_cast<float>(roll) <= kLetters.back().bound) return kLetters.back().lower;
    return 'e';
}

namespace {

int32_t rollLetter() { return static_cast<int32_t>(kit::random(1.0f, 100.0f)); }

int lettersAfterFirst(int length) { return length >= 1 ? length : 2; }

}  // namespace

std::string NameGenerator::pickLetter() {
    lastRoll = rollLetter();
    return std::string(1, letterForRoll(lastRoll));
}

std::string NameGenerator::pickCapital() {
    lastRoll = rollLetter();
    return std::string(1, static_cast<char>(letterForRoll(lastRoll) - 'a' + 'A'));
}

std::string NameGenerator::makeName(int length) {
    const int n = lettersAfterFirst(length);
    buffer.clear();
    for (int i = 0; i <= n; ++i) {
        // A throwaway roll before every letter: it only advances the sequence,
        // but the names of every Area depend on it.
        lastRoll = rollLetter();
        buffer += i == 0 ? pickCapital() : pickLetter();
    }
    return buffer;
}

std::string NameGenerator::makeWord(int length) {
    const int n = lettersAfterFirst(length);
    buffer.clear();
    for (int i = 0; i <= n; ++i) buffer += pickLetter();
    return buffer;
}

std::string NameGenerator::makePhrase(int wordCount) {
    std::string phrase;
    for (int i = 0; i < wordCount; ++i) {
        const int length = static_cast<int>(kit::random(1.0f, 8.0f));
        phrase += ' ';
        phrase += makeWord(length);
    }
    return phrase;
}
