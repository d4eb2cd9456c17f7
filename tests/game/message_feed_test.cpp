/*
 * Follows messages from pushMessage through the timer in updateFeed to the texts that drawFeed
 * puts on the screen. The first push starts a period of 100 slow ticks; when it runs out the
 * oldest line leaves and a new period begins, even if no line is left. A period that ends with
 * nothing to remove returns the feed to idle at 0. At most two lines show at a time, and each is
 * drawn twice, as a shadow and as text, so the helpers split the recorded calls into halves.
 */
#include "game/message_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/headless.h"

namespace {
using kit::headless::DrawCall;
using kit::headless::DrawKind;

// The texts the feed draws this frame: shadows first, then the lines over them.
std::vector<DrawCall> feedTexts(const MessageFeed& feed) {
    // Drops what was recorded earlier, so the result holds this one frame only.
    kit::headless::clearRecords();
    feed.drawFeed();
    std::vector<DrawCall> out;
    for (const auto& call : kit::headless::drawCalls())
        if (call.kind == DrawKind::FontText) out.push_back(call);
    return out;
}

std::vector<std::string> shownLines(const MessageFeed& feed) {
    std::vector<std::string> out;
    const auto texts = feedTexts(feed);
    // The first half holds the shadows, so starting at the middle gives each shown line once.
    for (size_t i = texts.size() / 2; i < texts.size(); ++i) out.push_back(texts[i].text);
    return out;
}

void tick(MessageFeed& feed, int slowTicks) {
    for (int i = 0; i < slowTicks; ++i) feed.updateFeed();
}

class Feed : public testing::Test {
protected:
    // Has to run before a feed is built, because the constructor reads the window height.
    void SetUp() override { kit::headless::reset(1024, 768); }
};
}  // namespace

TEST_F(Feed, LoadsItsFontAndTakesCharWidthFromTheWindowHeight) {
    const MessageFeed feed;
    EXPECT_TRUE(feed.font.isLoaded());
    EXPECT_EQ(feed.font.getSize(), 42);
    // 1.5 percent of the height: 768 * 0.015 = 11.52.
    EXPECT_FLOAT_EQ(feed.charWidth, 11.52f);
    EXPECT_EQ(feed.timer, 0);
    EXPECT_EQ(feed.period, 100);
}

TEST_F(Feed, ThreeMessagesInOneTickShowTwoAtOnceAndTheThirdAPeriodLater) {
    MessageFeed feed;
    feed.pushMessage("one");
    feed.pushMessage("two");
    feed.pushMessage("three");
    // The later two pushes do not add to the timer that the first one started.
    EXPECT_EQ(feed.timer, 100);
    EXPECT_EQ(shownLines(feed), (std::vector<std::string>{"one", "two"}));
    tick(feed, 99);
    EXPECT_EQ(shownLines(feed), (std::vector<std::string>{"one", "two"}));
    tick(feed, 1);
    EXPECT_EQ(shownLines(feed), (std::vector<std::string>{"two", "three"}));
    tick(feed, 100);
    EXPECT_EQ(shownLines(feed), (std::vector<std::string>{"three"}));
}

TEST_F(Feed, APushWhileShowingKeepsTheTimer) {
    MessageFeed feed;
    feed.pushMessage("one");
    tick(feed, 30);
    feed.pushMessage("two");
    EXPECT_EQ(feed.timer, 70);
}

TEST_F(Feed, QuietSpellAfterTheLastLineThenIdle) {
    MessageFeed feed;
    feed.pushMessage("Vela");
    tick(feed, 100);
    EXPECT_TRUE(feed.lines.empty());
    // Removing the last line starts another full period with nothing to show.
    EXPECT_EQ(feed.timer, 100);
    EXPECT_TRUE(feedTexts(feed).empty());
    tick(feed, 70);
    // Pushed during the quiet spell: shown only for what is left of it, and fading.
    feed.pushMessage("late");
    EXPECT_EQ(feed.timer, 30);
    const auto texts = feedTexts(feed);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].color, Color(0, 0, 0, 30));
    // 30 * 4.6 = 138, on the same fade as a line shown from the start.
    EXPECT_EQ(texts[1].color, Color(255, 255, 255, 138));
    tick(feed, 30);
    EXPECT_TRUE(feed.lines.empty());
    EXPECT_EQ(feed.timer, 100);
    // This period ends with no line to remove, so the timer rests at 0 instead of starting again.
    tick(feed, 100);
    EXPECT_EQ(feed.timer, 0);
    tick(feed, 5);
    EXPECT_EQ(feed.timer, 0);
    EXPECT_TRUE(feedTexts(feed).empty());
}

TEST_F(Feed, FadesOverTheLast55Ticks) {
    struct Case {
        int timer;
        int shadowAlpha, textAlpha;
    };
    // From 55 up both alphas are 255. Below that the shadow's alpha is the timer itself, and the
    // text's is 4.6 times the timer, cut to a whole number: 54 gives 248.4 and so 248, 1 gives 4.
    const Case cases[] = {{100, 255, 255}, {55, 255, 255}, {54, 54, 248}, {10, 10, 46}, {1, 1, 4}};
    MessageFeed feed;
    feed.pushMessage("first");
    feed.pushMessage("second");
    for (const auto& c : cases) {
        // Set directly, since drawing depends on the timer's value and not on how it was reached.
        feed.timer = c.timer;
        const auto texts = feedTexts(feed);
        ASSERT_EQ(texts.size(), 4u);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(texts[i].color, Color(0, 0, 0, c.shadowAlpha)) << c.timer;
        for (int i = 2; i < 4; ++i) EXPECT_EQ(texts[i].color, Color(255, 255, 255, c.textAlpha)) << c.timer;
    }
}

TEST_F(Feed, LinesArePlacedByTheirByteLength) {
    MessageFeed feed;
    const std::string first = "twenty bytes exactly";  // 20 bytes: 230.4 px left of the centre
    const std::string second = "Zoë";                  // 4 bytes
    ASSERT_EQ(first.size(), 20u);
    feed.pushMessage(first);
    feed.pushMessage(second);
    const auto texts = feedTexts(feed);
    ASSERT_EQ(texts.size(), 4u);
    const float top = 768 * 0.81f + 40;
    struct Expect {
        std::string text;
        float x, y;
    };
    // A line starts one charWidth left of the centre for each byte, so the two-byte letter counts
    // twice: 4 * 11.52 = 46.08. The second line sits 84 pixels lower and 2 further right, which
    // leaves its shadow 2 pixels to the side instead of 4.
    const Expect expected[] = {
        {first, 512 + 4 - 230.4f, top + 4},
        {second, 512 + 4 - 4 * 11.52f, top + 4 + 84},
        {first, 512 - 230.4f, top},
        {second, 512 + 2 - 4 * 11.52f, top + 84},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_NEAR(texts[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(texts[i].y, expected[i].y, 1e-3) << i;
    }
}

TEST_F(Feed, CharWidthIsTakenOnceAtConstruction) {
    MessageFeed feed;
    kit::headless::setWindowSize(1920, 1080);
    feed.pushMessage("ten bytes!");
    const auto texts = feedTexts(feed);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(feed.charWidth, 11.52f);
    // The centre follows the new window, 1920 / 2 = 960, but the ten bytes still use the old
    // width: 10 * 11.52 = 115.2.
    EXPECT_NEAR(texts[1].x, 960 - 115.2f, 1e-3);
    EXPECT_NEAR(texts[1].y, 1080 * 0.81f + 40, 1e-3);
}

TEST_F(Feed, WithoutItsFontTheTimingGoesOnAndEachDrawIsLogged) {
    // Changed only while the feed is built, as that is when the font is loaded.
    kit::setDataFolder("/nonexistent-data-folder");
    MessageFeed feed;
    kit::setDataFolder("");
    EXPECT_FALSE(feed.font.isLoaded());
    feed.pushMessage("one");
    feed.pushMessage("two");
    EXPECT_TRUE(feedTexts(feed).empty());
    int skipped = 0;
    for (const auto& line : kit::headless::logLines())
        if (line.text == "drawString(): font not allocated") ++skipped;
    // Two lines, each tried once as shadow and once as text.
    EXPECT_EQ(skipped, 4);
    tick(feed, 100);
    EXPECT_EQ(feed.lines, (std::vector<std::string>{"two"}));
}

TEST(MessageFeed, KeepsPostedTextsOnlyWhenAsked) {
    kit::headless::reset();
    MessageFeed feed;
    feed.pushMessage("Vega");
    EXPECT_TRUE(feed.posted.empty());
    feed.keepPosted = true;
    feed.pushMessage("Altair");
    feed.updateFeed();
    // Turning the flag on does not bring back the earlier text, and a tick does not empty the
    // list.
    EXPECT_EQ(feed.posted, (std::vector<std::string>{"Altair"}));
}
