/*
 * These tests fix how random rolls become letters, and letters become names, words and phrases.
 * Each letter comes from one roll looked up in a weighted table, and the roll stays readable in
 * lastRoll. The rolls come from the global kit::rand() sequence, so the tests seed it first and
 * count draws: the same seed gives the same texts only while the number and order of draws stay
 * the same.
 */
#include "world/name_generator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "kit/kit.h"
#include "support/draw_counter.h"

namespace {
// True for an empty text, so callers check the length separately.
bool isLower(const std::string& text) {
    for (char c : text) {
        // The cast matters because std::islower is undefined for negative values, which a plain
        // char can hold.
        if (!std::islower(static_cast<unsigned char>(c))) return false;
    }
    return true;
}
}  // namespace

TEST(NameGenerator, LetterTableBoundariesPickTheFirstRowAboveTheRoll) {
    struct Case {
        int roll;
        char letter;
    };
    // Neighbouring rolls sit on both sides of a row's edge: 11 is the last 'e' and 12 the first
    // 'a', so that row's bound is 12. Roll 100 is asked for directly, as pickLetter() stops at 99.
    const Case cases[] = {{1, 'e'},  {11, 'e'}, {12, 'a'}, {19, 'a'}, {20, 'i'}, {50, 'o'}, {51, 'n'},
                          {67, 'l'}, {68, 'c'}, {96, 'f'}, {97, 'v'}, {98, 'w'}, {99, 'k'}, {100, 'j'}};
    for (const Case& c : cases) EXPECT_EQ(letterForRoll(c.roll), c.letter) << c.roll;
}

TEST(NameGenerator, PickLetterTakesOneDrawAndKeepsTheRoll) {
    kit::srand(7);
    NameGenerator gen;
    for (int i = 0; i < 200; ++i) {
        DrawCounter draws;
        const std::string letter = gen.pickLetter();
        EXPECT_EQ(draws.count(), 1u);
        ASSERT_EQ(letter.size(), 1u);
        EXPECT_GE(gen.lastRoll, 1);
        EXPECT_LE(gen.lastRoll, 99);
        EXPECT_EQ(letter[0], letterForRoll(gen.lastRoll));
        // Called after the count was read, so its draw does not disturb the check above.
        const std::string capital = gen.pickCapital();
        EXPECT_EQ(capital[0], std::toupper(static_cast<unsigned char>(letterForRoll(gen.lastRoll))));
    }
}

TEST(NameGenerator, RollsNeverReachTheLastFourRows) {
    kit::srand(12345);
    NameGenerator gen;
    std::set<char> seen;
    for (int i = 0; i < 30000; ++i) seen.insert(gen.pickLetter()[0]);
    for (char never : {'x', 'z', 'q', 'j'}) EXPECT_EQ(seen.count(never), 0u) << never;
    // Every other letter turns up over a long run, "k" and "v" included.
    EXPECT_EQ(seen.size(), 22u);
}

TEST(NameGenerator, NameLengthAndDrawCounts) {
    struct Case {
        int length;
        size_t letters;
    };
    // A name has one letter more than asked for, and a length below 1 counts as 2: 4 gives 5
    // letters, 0 and -5 give 3.
    const Case cases[] = {{-5, 3}, {0, 3}, {1, 2}, {2, 3}, {4, 5}, {8, 9}};
    kit::srand(99);
    NameGenerator gen;
    for (const Case& c : cases) {
        DrawCounter draws;
        const std::string name = gen.makeName(c.length);
        EXPECT_EQ(name.size(), c.letters) << c.length;
        EXPECT_EQ(draws.count(), 2 * c.letters) << c.length;
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        EXPECT_TRUE(isLower(name.substr(1))) << name;
        // The generator is reused, so this also shows that each call replaces the buffer instead
        // of adding to it.
        EXPECT_EQ(gen.buffer, name);
    }
}

TEST(NameGenerator, WordLengthAndDrawCounts) {
    struct Case {
        int length;
        size_t letters;
    };
    const Case cases[] = {{-1, 3}, {0, 3}, {1, 2}, {7, 8}};
    kit::srand(5);
    NameGenerator gen;
    for (const Case& c : cases) {
        DrawCounter draws;
        const std::string word = gen.makeWord(c.length);
        EXPECT_EQ(word.size(), c.letters) << c.length;
        // The length rule is that of makeName(), but a word spends one draw per letter: length 7
        // takes 8 draws, where a name of 8 letters takes 16.
        EXPECT_EQ(draws.count(), c.letters) << c.length;
        EXPECT_TRUE(isLower(word)) << word;
        EXPECT_EQ(gen.buffer, word);
    }
}

TEST(NameGenerator, NameMakesAThrowawayDrawBeforeEveryLetter) {
    // Replaying the sequence by hand: skip one draw, then take the letter.
    kit::srand(2024);
    NameGenerator gen;
    const std::string name = gen.makeName(3);
    kit::srand(2024);
    NameGenerator replay;
    std::string expected;
    // makeName(3) yields 3 + 1 letters, so four pairs of draws are replayed, with only the first
    // letter a capital.
    for (int i = 0; i < 4; ++i) {
        kit::rand();
        expected += i == 0 ? replay.pickCapital() : replay.pickLetter();
    }
    EXPECT_EQ(name, expected);
}

TEST(NameGenerator, PhraseIsSpaceLedWordsOfTwoToEightLetters) {
    NameGenerator gen;
    EXPECT_EQ(gen.makePhrase(0), "");
    EXPECT_EQ(gen.makePhrase(-3), "");
    kit::srand(31);
    for (int words = 1; words <= 7; ++words) {
        const std::string phrase = gen.makePhrase(words);
        ASSERT_FALSE(phrase.empty());
        EXPECT_EQ(phrase.front(), ' ');
        EXPECT_NE(phrase.back(), ' ');
        int count = 0;
        size_t at = 0;
        // `at` stands on the space before a word. In " ab cde" the first pass finds the next space
        // at 3 and takes "ab"; the second finds none and takes the rest. A doubled space would
        // yield an empty word and fail the length check.
        while (at < phrase.size()) {
            ASSERT_EQ(phrase[at], ' ') << phrase;
            const size_t end = phrase.find(' ', at + 1);
            const std::string word = phrase.substr(at + 1, end == std::string::npos ? end : end - at - 1);
            EXPECT_GE(word.size(), 2u) << phrase;
            EXPECT_LE(word.size(), 8u) << phrase;
            EXPECT_TRUE(isLower(word)) << phrase;
            ++count;
            at = end == std::string::npos ? phrase.size() : end;
        }
        EXPECT_EQ(count, words) << phrase;
    }
}

TEST(NameGenerator, SameSeedSameTexts) {
    const auto run = [] {
        kit::srand(777);
        NameGenerator gen;
        return gen.makeName(8) + "|" + gen.makeWord(4) + "|" + gen.makePhrase(3);
    };
    const std::string first = run();
    EXPECT_EQ(run(), first);
    // A second seed must change the text, or a generator that ignored its seed would pass.
    kit::srand(778);
    NameGenerator other;
    EXPECT_NE(other.makeName(8) + "|" + other.makeWord(4) + "|" + other.makePhrase(3), first);
}
