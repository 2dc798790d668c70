/*
 * Checks that the joining helpers put a separator between pieces and none at the end, and that a
 * call without pieces gives empty text and one log line.
 */
#include "services/device/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Debug.h"

TEST(StringUtils, JoinsWithNewlineAndNoneAfterTheLast) {
    engine::Debug::BeginCapture();
    // The three pieces have different string types, so one call can mix them.
    EXPECT_EQ(StringUtils::CombinStringWithNewline("a", std::string("b"), std::string_view("c")), "a\nb\nc");
    EXPECT_EQ(StringUtils::CombinStringWithNewline("only"), "only");
    // Empty pieces still count: two of them need one separator, which is all that is left.
    EXPECT_EQ(StringUtils::CombinStringWithNewline("", ""), "\n");
    const std::vector<std::string> lines = {"line one", "line two"};
    EXPECT_EQ(StringUtils::CombinStringWithNewline(lines), "line one\nline two");
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

TEST(StringUtils, JoinsWithAToken) {
    EXPECT_EQ(StringUtils::CombinStringSplitToken('_', "video_miro", "phone", "ko"), "video_miro_phone_ko");
    EXPECT_EQ(StringUtils::CombinStringSplitToken('_', "solo"), "solo");
    // The empty middle piece is kept, which gives two commas in a row.
    const std::vector<std::string> parts = {"x", "", "y"};
    EXPECT_EQ(StringUtils::CombinStringSplitToken(',', parts), "x,,y");
}

TEST(StringUtils, NoStringsGiveEmptyTextAndALogLine) {
    engine::Debug::BeginCapture();
    EXPECT_EQ(StringUtils::CombinStringWithNewline(), "");
    EXPECT_EQ(StringUtils::CombinStringSplitToken('_'), "");
    EXPECT_EQ(StringUtils::CombinStringWithNewline(std::vector<std::string>{}), "");
    EXPECT_EQ(engine::Debug::CountLines("[Exception] params null or empty"), 3);
    // Together with the count above, this proves one line for each of the three calls and no other
    // output.
    EXPECT_EQ(engine::Debug::Captured().size(), 3u);
}
