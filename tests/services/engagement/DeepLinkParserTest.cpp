// Links split into pairs, the pending dynamic link, and what a bad link does: one line, no action,
// nothing thrown.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestWorld.h"
#include "platform/device/AndroidBridge.h"
#include "services/device/IOzApplication.h"
#include "services/engagement/OzDeepLinkParser.h"

namespace {

using Tamsel::Util::IsOwnSchemeLink;
using Tamsel::Util::OzDeepLinkParser;
using Tamsel::Util::OzFirebaseDynamicLinkReciver;
using Pairs = std::map<std::string, std::string>;

// The pending dynamic link and the delivered intent are process-wide, so both are cleared before
// and after each test.
class DeepLinkParser : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        OzFirebaseDynamicLinkReciver::Reset();
        engine::AndroidBridge::Reset();
    }
    void TearDown() override {
        OzFirebaseDynamicLinkReciver::Reset();
        engine::AndroidBridge::Reset();
        TestWorld::TearDown();
    }
};

TEST_F(DeepLinkParser, SplitsTheQueryIntoPairs) {
    // The pairs are compared for refused links as well, since a refusal can leave some behind.
    struct Case {
        const char* link;
        bool valid;
        Pairs pairs;
    };
    const Case cases[] = {
        {"tamselmakeover://open?a=1&b=2", true, {{"a", "1"}, {"b", "2"}}},
        // The separator may come escaped (or as an HTML entity): it is decoded before the split.
        {"tamselmakeover://open?a=1%26b=2", true, {{"a", "1"}, {"b", "2"}}},
        {"tamselmakeover://open?a=1&amp;b=2", true, {{"a", "1"}, {"b", "2"}}},
        {"https://example.org/p?action=loginpopup&from=%EC%9D%B4%EB%B2%A4%ED%8A%B8", true,
         {{"action", "loginpopup"}, {"from", "\xEC\x9D\xB4\xEB\xB2\xA4\xED\x8A\xB8"}}},
        // A piece without '=' ends the pairs; what came before stays and the link still counts.
        {"tamselmakeover://open?a=1&flag&b=2", true, {{"a", "1"}}},
        {"tamselmakeover://open?a=&b=2", true, {{"a", ""}, {"b", "2"}}},
        // Refused: no query, a key twice, a broken escape, a link that is not absolute.
        {"tamselmakeover://open", false, {}},
        {"tamselmakeover://open?", false, {}},
        {"tamselmakeover://open?a=1&a=2", false, {{"a", "1"}}},
        {"tamselmakeover://open?a=%zz", false, {}},
        {"tamselmakeover://open?a=1%2", false, {}},
        {"open?a=1", false, {}},
        {"/relative/path?a=1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const OzDeepLinkParser parser(std::string(c.link));
        EXPECT_EQ(parser.IsVaildAction(), c.valid);
        // For "a=1&a=2" the first value stays in the map although the link is refused, so a caller
        // has to ask IsVaildAction before it uses the pairs.
        EXPECT_EQ(parser.Querys(), c.pairs);
    }
    // No link at all is refused like the empty one.
    EXPECT_FALSE(OzDeepLinkParser(std::nullopt).IsVaildAction());
    // Each kind of refusal leaves its own reason in the log, which is the one trace of a bad link.
    EXPECT_TRUE(HasLineContaining("deeplink refused, key 'a' given twice"));
    EXPECT_TRUE(HasLineContaining("deeplink refused, broken percent escape"));
    EXPECT_TRUE(HasLineContaining("deeplink refused, not an absolute link: open?a=1"));
}

TEST_F(DeepLinkParser, RefusesAHugeLinkBeforeDecodingIt) {
    // The text before the filler is 24 bytes long, so the whole link is 24 bytes over the limit.
    const std::string link = "tamselmakeover://open?a=" + std::string(OzDeepLinkParser::MAX_LINK_BYTES, 'x');
    const OzDeepLinkParser parser(link);
    EXPECT_FALSE(parser.IsVaildAction());
    // The query would have split into a single pair "a"; the empty map shows that the link was
    // dropped before the split.
    EXPECT_TRUE(parser.Querys().empty());
    EXPECT_TRUE(HasLineContaining("deeplink refused:"));
}

TEST_F(DeepLinkParser, OwnSchemeIsTheLinksSchemeNotASubstring) {
    // The scheme is what stands before the first colon, compared without regard to case and as a
    // whole. "tamselmakeover:open" counts without slashes, "tamselmakeoverx" is another scheme,
    // and the bare word has no colon and so no scheme.
    const std::pair<const char*, bool> cases[] = {
        {"tamselmakeover://open?action=loginpopup", true},
        {"TamselMakeover://open", true},
        {"tamselmakeover:open", true},
        {"https://evil.example/tamselmakeover://open?action=loginpopup", false},
        {"https://example.org/?next=tamselmakeover:", false},
        {"tamselmakeoverx://open", false},
        {"tamselmakeover", false},
        {"", false},
    };
    for (const auto& [link, own] : cases) EXPECT_EQ(IsOwnSchemeLink(link, "tamselmakeover"), own) << link;
    // An empty own scheme matches nothing, so a missing setting does not turn foreign links into
    // own ones.
    EXPECT_FALSE(IsOwnSchemeLink("anything://", ""));
}

TEST_F(DeepLinkParser, TakesThePendingDynamicLinkOnceThenTheOpeningLink) {
    // Two links wait at the same time from here on, so the parsers below show which is taken
    // first.
    engine::AndroidBridge::DeliverIntent("tamselmakeover://open?from=intent");
    OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived(std::string("tamselmakeover://open?from=dynamic"));
    EXPECT_TRUE(OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
    EXPECT_TRUE(HasLine("deeplink firebase : tamselmakeover://open?from=dynamic"));

    // A callback without a link keeps the stored one.
    OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived(std::nullopt);
    EXPECT_EQ(OzFirebaseDynamicLinkReciver::GetDynamicURLString(), "tamselmakeover://open?from=dynamic");

    Tamsel::Util::IOzApplication::Current();
    RunFrames(2);  // the application object reads its intent
    // Without an argument the parser takes the pending dynamic link before the opening link, and
    // taking it clears it.
    const OzDeepLinkParser first;
    EXPECT_TRUE(first.IsRecivedDynamicLink());
    EXPECT_EQ(first.Query("from"), "dynamic");
    EXPECT_FALSE(OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
    // With the dynamic link used up, the same constructor falls through to the intent, which is
    // still there.
    const OzDeepLinkParser second;
    EXPECT_FALSE(second.IsRecivedDynamicLink());
    EXPECT_EQ(second.Query("from"), "intent");

    // Parsing any link, an event's too, takes the place of a pending dynamic link.
    OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived(std::string("tamselmakeover://open?from=dynamic"));
    // This parser never looks at the pending link, yet building it discards that link. Code that
    // parses an event's link first therefore loses a dynamic link that was still waiting.
    const OzDeepLinkParser eventLink(std::string("tamselmakeover://open?from=event"));
    EXPECT_FALSE(OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink());
}

TEST_F(DeepLinkParser, LogsThePairsOfTheOpeningLink) {
    engine::AndroidBridge::DeliverIntent("tamselmakeover://open?action=loginpopup&from=desktop");
    Tamsel::Util::IOzApplication::Current();
    RunFrames(2);
    // Writes one line for the link and one for each pair, and leaves the action itself alone.
    OzDeepLinkParser::LogOpeningLink();
    EXPECT_TRUE(HasLine("[Debug] deeplink opened: tamselmakeover://open?action=loginpopup&from=desktop"));
    EXPECT_TRUE(HasLine("[Debug] deeplink query action = loginpopup"));
    EXPECT_TRUE(HasLine("[Debug] deeplink query from = desktop"));
}

// Both decoders are static and depend on nothing but their argument, so no fixture is needed.
TEST(DeepLinkDecoding, HtmlEntitiesAndPercentEscapes) {
    // Decimal 65 is A and hexadecimal 42 is B; 1F600 lies beyond the 16-bit range and becomes four
    // UTF-8 bytes.
    EXPECT_EQ(OzDeepLinkParser::DecodeHtmlEntities("a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F600;"),
              "a&b<>\"'AB\xF0\x9F\x98\x80");
    // Unknown or unfinished entities stay as written.
    EXPECT_EQ(OzDeepLinkParser::DecodeHtmlEntities("&nbsp; &#; &#xZZ; &amp"), "&nbsp; &#; &#xZZ; &amp");
    // A plus sign stays a plus sign; only %20 stands for a space, unlike in form encoding.
    EXPECT_EQ(OzDeepLinkParser::DecodePercent("a%20b%2Fc+d"), "a b/c+d");
    // An escape needs two hexadecimal digits. Anything less gives no value at all instead of a
    // partly decoded text.
    EXPECT_EQ(OzDeepLinkParser::DecodePercent("%"), std::nullopt);
    EXPECT_EQ(OzDeepLinkParser::DecodePercent("%4"), std::nullopt);
    EXPECT_EQ(OzDeepLinkParser::DecodePercent("%G0"), std::nullopt);
}

}  // namespace
