/*
 * Checks the seeded generator: its ranges, its repeatability and the form of its GUIDs. Each
 * generator gets a fixed seed, so even the tests that need many draws to cover a set give the same
 * result on every run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using engine::Random;

TEST(Random, WholeNumberRangeIncludesBothEnds) {
  struct Case {
    int a, b;
  };
  // Covers a plain range, one across zero, a single value and reversed bounds. For 3 and 1 the
  // result must still be one of 1, 2 and 3.
  for (Case c : {Case{1, 3}, Case{-2, 2}, Case{5, 5}, Case{3, 1}}) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.Range(c.a, c.b);
      ASSERT_GE(v, std::min(c.a, c.b));
      ASSERT_LE(v, std::max(c.a, c.b));
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(std::abs(c.b - c.a) + 1)) << c.a << ".." << c.b;
  }
  Random r(1);
  // The full int range holds 2^32 values, one more than a 32-bit unsigned count can express.
  for (int i = 0; i < 100; ++i) r.Range(INT_MIN, INT_MAX);  // the span does not overflow
}

TEST(Random, SameSeedSameSequenceIndependentOfTheStandardLibrary) {
  Random a(42);
  Random b(42);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) {
    first.push_back(a.Range(0, 1000));
    EXPECT_EQ(first.back(), b.Range(0, 1000));
  }
  // Mersenne Twister and seed_seq are fixed by the standard and the mapping is ours, so these
  // values hold with every standard library; a change here changes every seeded run.
  EXPECT_EQ(first, (std::vector<int>{667, 622, 288, 384, 336}));
  EXPECT_EQ(Random(42).Guid(), "4e2f84d3-805f-4a77-a722-955cbccc47c1");
  Random again(42);
  EXPECT_EQ(again.Range(0, 1000), first[0]);
  // Reseeding after a draw must match a fresh generator, so nothing of the old sequence may
  // linger.
  again.Seed(43);
  Random other(43);
  EXPECT_EQ(again.Range(0, 1000), other.Range(0, 1000));
}

TEST(Random, FloatsStayInRange) {
  Random r(3);
  for (int i = 0; i < 10000; ++i) {
    const float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float f = r.Range(-2.5f, 4.0f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 4.0f);
  }
}

namespace {
// xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hex.
bool IsV4Guid(const std::string& g) {
  // Checked first, because the fixed positions read below need all 36 characters.
  if (g.size() != 36) return false;
  for (size_t i = 0; i < g.size(); ++i) {
    const char c = g[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Index 14 opens the third group and holds the version; index 19 opens the fourth and holds the
  // variant.
  return g[14] == '4' && std::string_view("89ab").find(g[19]) != std::string_view::npos;
}
}  // namespace

TEST(Random, GuidIsVersionFourLowerCaseHyphenated) {
  Random r(9);
  // Shows that the helper really rejects upper case, so the checks below mean something.
  EXPECT_FALSE(IsV4Guid("4E2F84D3-805F-4A77-A722-955CBCCC47C1"));
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string g = r.Guid();
    ASSERT_TRUE(IsV4Guid(g)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(Random, PickCoversTheListAndFallsBackOnEmpty) {
  Random r(5);
  const std::vector<std::string> names{"Ann", "Bo", "Cy"};
  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) seen.insert(r.Pick<std::string>(names));
  EXPECT_EQ(seen.size(), 3u);
  engine::LogCapture log;
  // The type is spelled out because empty braces give nothing to deduce it from. An empty list
  // yields the fallback and a log message.
  EXPECT_EQ(r.Pick<std::string>({}, "none"), "none");
  EXPECT_TRUE(log.Contains("empty list"));
}
