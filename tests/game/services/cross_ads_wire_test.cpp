// The "ad_inhouse" wire format and the stored slot record: what parses, where a bad piece ends
// the parse, the entry cap, and records that do not decode.
#include <gtest/gtest.h>

#include "game/services/crossads/cross_ads_info.h"

namespace tickle {
namespace {

TEST(CrossAdsWire, PiecesParseInOrderUntilTheFirstBadOne) {
  struct Case {
    std::string value;
    size_t entries;
    const char* error;  // a part of the error, "" for none
  } cases[] = {
      {"7-http://a/v.mp4-https://a/g-Castle Dash", 1, ""},
      {"1-asset:V/a.mp4-https://a/g-A;2-asset:V/b.mp4-https://a/g-B", 2, ""},
      {"3-v-g-Name-extra-fields", 1, ""},  // fields after the fourth are ignored
      {"1-v-g-A;", 1, "entry 1 \"\" has 1 of the 4 fields"},
      {"1-v-g-A;;2-v-g-B", 1, "entry 1"},
      {"1-v-g", 0, "has 3 of the 4 fields"},
      {"x-v-g-A", 0, "the id is not a whole number"},
      {"2147483648-v-g-A", 0, "the id is not a whole number"},
      {"-1-v-g-A", 0, "the id is not a whole number"},  // "-" splits: the id field is empty
      {"12a-v-g-A", 0, "the id is not a whole number"},
      {"1-v-g-" + std::string(3000, 'n'), 0, "longer than 2048 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 60));
    CrossAdsParse p = CrossAdsWire::Parse(c.value);
    EXPECT_EQ(p.entries.size(), c.entries);
    if (*c.error) {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    } else {
      EXPECT_TRUE(p.error.empty()) << p.error;
    }
  }
  CrossAdsParse one = CrossAdsWire::Parse("7-http://a/v.mp4-https://a/g-Castle Dash");
  EXPECT_EQ(one.entries[0], CrossAdsInfo(7, "http://a/v.mp4", "https://a/g", "Castle Dash"));
}

TEST(CrossAdsWire, TakesAtMostTheCapAndCountsTheRest) {
  std::string many;
  for (int i = 0; i < 10000; ++i) {
    if (i) many += ';';
    many += std::to_string(i) + "-v-g-N";
  }
  CrossAdsParse p = CrossAdsWire::Parse(many);
  EXPECT_EQ(p.entries.size(), CrossAdsWire::kMaxEntries);
  EXPECT_EQ(p.dropped, 10000 - CrossAdsWire::kMaxEntries);
  EXPECT_TRUE(p.error.empty());
  EXPECT_EQ(CrossAdsWire::Parse("1-v-g-A;2-v-g-B", 1).dropped, 1u);
}

TEST(CrossAdsInfo, RecordsRoundTripAndBadOnesAreRefused) {
  CrossAdsInfo info(-5, "asset:V/a.mp4", "https://a/g?x=\"1\"", "Ünïcode");
  EXPECT_EQ(info.ToJson().rfind(R"({"id":-5,"videoUrl":)", 0), 0u);
  EXPECT_EQ(CrossAdsInfo::FromJson(info.ToJson()), info);
  for (const char* bad : {"", "not json", "[]", R"({"videoUrl":"v"})", R"({"id":"7"})", R"({"id":9999999999})",
                          R"({"id":1,"gameName":5})"})
    EXPECT_FALSE(CrossAdsInfo::FromJson(bad)) << bad;
}

}  // namespace
}  // namespace tickle
