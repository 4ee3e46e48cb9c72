// Hostile and oversized templates: each is refused with a bounded number of short lines, without
// exhausting the stack, the memory or the log.
#include <gtest/gtest.h>

#include "engine/core/content_bounds.h"
#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

// Builds template documents that each break a limit and checks the exact error lines that come
// back. Most are assembled in memory with the two string helpers and go through the fixture's
// ErrorsOf, which compiles them and keeps just the errors. The file size and nesting limits are
// checked through Resources instead, with files written to disk first, because they concern
// loading by path. Log lines are captured by an object that has to exist before the compile or
// load it observes.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A root with `n` children written by `child(i)`.
template <class F>
std::string WithChildren(size_t n, F child) {
  std::string list;
  for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + child(i);
  // The root is an object too, so n children make n + 1 objects: Template::kMaxObjects children
  // are already one too many.
  return R"({"format_version": 1, "root": {"name": "L", "children": [)" + list + "]}}";
}

// Adds to the assets fixture a compile that must fail. The null result is checked with EXPECT, so
// the error lines are still returned for the caller to compare.
class TemplateBounds : public AssetsTest {
 protected:
  std::vector<std::string> ErrorsOf(const std::string& doc) {
    LogCapture capture;
    EXPECT_EQ(Compile(doc, "big.json"), nullptr);
    std::vector<std::string> lines;
    for (auto& l : capture.Lines())
      if (l.level == LogLevel::Error) lines.push_back(l.msg);
    return lines;
  }
};

TEST_F(TemplateBounds, EachHostileDocumentGetsOneShortLine) {
  const size_t deep = 100000;
  struct Case {
    const char* what;
    std::string doc;
    std::string line;  // after "[template] big.json: "
  };
  // Expected lines are prefixes, so a case can stop before a detail such as the column number.
  // Counts sit just past a limit where that is cheap: the component list repeats kMaxComponents
  // entries, each with a trailing comma, and a last one without.
  const std::vector<Case> cases = {
      {"objects nested 10,000 deep",
       R"({"format_version": 1, "root": )" + Repeat(R"({"name": "A", "children": [)", 10000) +
           Repeat("]}", 10000) + "}",
       "lists and objects nest deeper than 64 at line 1, column "},
      {"a version nested 100,000 deep",
       R"({"format_version": )" + Repeat("[", deep) + Repeat("]", deep) + R"(, "root": {}})",
       "lists and objects nest deeper than 64 at line 1, column "},
      {"a version of a megabyte",
       R"({"format_version": ")" + std::string(1 << 20, 'x') + R"(", "root": {"name": "A"}})",
       "unsupported format_version \"" + std::string(40, 'x') + "\"\u2026 (this build reads 1)"},
      {"a list of a quarter million values",
       OneObject(R"([{"type": "Everything", "fields": {"ints": [)" + Repeat("0,", 250000) +
                 "0]}}]"),
       "more than 200000 values at line 1, column "},
      {"more objects than a template may hold",
       WithChildren(Template::kMaxObjects, [](size_t) { return std::string(R"({"name": "C"})"); }),
       "the template would hold more than 4096 objects (nested templates included)"},
      {"more components than a template may hold",
       OneObject("[" + Repeat(R"({"type": "Probe"},)", Template::kMaxComponents) +
                 R"({"type": "Probe"}])"),
       "the template would hold more than 8192 components (nested templates included)"},
      {"a float field beyond float",
       OneObject(R"([{"type": "Everything", "fields": {"f": 1e39}}])"),
       "object \"Root\" > component \"Everything\" > field \"f\": value 1e+39 does not fit a "
       "float"},
      {"a position beyond float",
       WithChildren(1,
                    [](size_t) {
                      // 1e308 is a valid double but far above the largest float, about 3.4e38, so
                      // the message is about fit and not about range.
                      return std::string(
                          R"({"name": "T", "transform": {"position": [1e308, 0, 0]}})");
                    }),
       "object \"T\" > field \"transform.position\": value 1e+308 does not fit a float"},
      {"a position out of range",
       WithChildren(1,
                    [](size_t) {
                      // 20000 fits a float easily, so here it is the range that refuses it.
                      return std::string(
                          R"({"name": "T", "transform": {"position": [0, 20000, 0]}})");
                    }),
       "object \"T\" > field \"transform.position\": value 20000 is out of range (-10000 to "
       "10000)"},
      {"a scale out of range",
       WithChildren(1,
                    [](size_t) {
                      // Negative scales are allowed down to -1000, so the sign alone is not the
                      // error.
                      return std::string(R"({"name": "T", "transform": {"scale": [1, 1, -1e6]}})");
                    }),
       "object \"T\" > field \"transform.scale\": value -1000000 is out of range (-1000 to 1000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = ErrorsOf(c.doc);
    // ASSERT, because the lines below index lines[0]. The failure text is cut to 300 characters so
    // that a document echoed back whole can't flood the test output.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0].substr(0, 300));
    const std::string want = "[template] big.json: " + c.line;
    EXPECT_EQ(lines[0].substr(0, want.size()), want);
    // Counts bytes of the whole line, including the part after the compared prefix, so a megabyte
    // value must not be quoted in full.
    EXPECT_LT(lines[0].size(), 300u);
  }
}

TEST_F(TemplateBounds, AFileWithManyProblemsReportsTheFirstAndCountsTheRest) {
  const std::vector<std::string> lines = ErrorsOf(
      WithChildren(1000, [](size_t) { return std::string(R"({"name": "C", "layer": 99})"); }));
  // Each of the 1000 children has one bad layer. Ten are reported one by one and the last line
  // sums up the other 990, which makes 11 lines.
  ASSERT_EQ(lines.size(), content::kMaxProblemLines + 1);
  EXPECT_EQ(lines[0],
            "[template] big.json: object \"C\": \"layer\": expected a whole number from 0 to 31, "
            "got 99");
  EXPECT_EQ(lines.back(), "[template] big.json: \u2026 and 990 more problems");
}

TEST_F(TemplateBounds, AnOversizedFileIsNotRead) {
  const std::string head = R"({"format_version": 1, "root": {"name": "A"}})";
  // The padding is trailing spaces, which JSON permits, so size is the only reason to refuse this
  // file. Its 44 bytes of JSON push it to 4194348, just over the limit.
  Write("Levels/Huge.json", head + std::string(content::kMaxFileBytes, ' '));
  LogCapture capture;
  EXPECT_EQ(Resources::LoadTemplate("Levels/Huge"), nullptr);
  ASSERT_EQ(capture.Count(LogLevel::Error), 1u);
  EXPECT_EQ(capture.Lines()[0].msg,
            "[template] " + Resources::DisplayPath(root_ / "Levels/Huge.json") + ": is " +
                std::to_string(head.size() + content::kMaxFileBytes) +
                " bytes, more than the 4194304 bytes a content file may hold");
}

TEST_F(TemplateBounds, TemplatesNestAtMostSixteenDeep) {
  // Chain/T0 nests T1, which nests T2, ... : the 17th level is refused where it is named.
  const size_t n = Template::kMaxNesting + 1;
  // Writes T0 to T17. Starting at T0, T16 is the 17th level; starting at T2, the chain ends at T17
  // after exactly 16, so the same files serve both the refused and the accepted load.
  for (size_t i = 0; i <= n; ++i) {
    // The last file has no children and ends the chain; T3, for example, names Chain/T4.
    const std::string child =
        i == n ? "" : R"(, "children": [{"template": "Chain/T)" + std::to_string(i + 1) + R"("}])";
    Write("Chain/T" + std::to_string(i) + ".json",
          R"({"format_version": 1, "root": {"name": "T)" + std::to_string(i) + "\"" + child + "}}");
  }
  LogCapture capture;
  // This load passes through T2 before it fails, so the later load of T2 also shows that the
  // failure doesn't stick to templates inside the chain.
  EXPECT_EQ(Resources::LoadTemplate("Chain/T0"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error,
                               "template \"Chain/T16\" would nest templates more than 16 deep"));
  // Sixteen templates nested in each other load.
  EXPECT_NE(Resources::LoadTemplate("Chain/T2"), nullptr);
}

}  // namespace
}  // namespace tickle::fixture
