/*
 * Uses std::set as the model for the key set: both take the same keys one by one, and their
 * answers, sizes, sorted contents and random lookups must agree. A last short case checks that
 * clearing forgets the keys.
 */
#include "checker/key_set.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

using varno::checker::TPrimaryKeys;

namespace {

// The set against std::set on runs, strides, scattered and extreme keys, in
// every order: Insert's answer, Contains, Size and the keys themselves.
TEST(PrimaryKeys, BehavesAsASet) {
  std::mt19937 random(31);
  // Called on the spot. All random sequences and the later probes draw from one seeded generator,
  // so adding or reordering a draw changes the data after it.
  const auto sequences = [&] {
    std::vector<std::vector<int32_t>> out;
    std::vector<int32_t> run, strided, scattered, mixed, descending;
    for (int32_t i = 1; i <= 100000; ++i) run.push_back(i);
    // Spans the 32-bit range without overflow: -2048 * 1048576 is exactly INT32_MIN, and 2047 *
    // 1048576 is 2146435072.
    for (int32_t i = -2048; i < 2048; ++i) strided.push_back(i * 1048576);
    for (int i = 0; i < 20000; ++i) scattered.push_back(static_cast<int32_t>(random()));
    for (int i = 0; i < 20000; ++i) mixed.push_back(i % 3 ? 500000 + i : static_cast<int32_t>(random() % 2000) - 1000);
    for (int32_t i = 50000; i > -50000; --i) descending.push_back(i);
    out = {run, strided, scattered, mixed, descending,
           {INT32_MIN, INT32_MAX, 0, -1, INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, 64, -64, -65}};
    std::vector<int32_t> shuffled = run;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    out.push_back(shuffled);
    // Far keys held in the hash set until the bitmap has grown to take them.
    std::vector<int32_t> late = {1, 600000, -300000};
    for (int32_t i = 2; i <= 40000; ++i) late.push_back(i);
    // 600001 and -300001 are new, while 600000 and -300000 must still be known as duplicates.
    late.insert(late.end(), {600001, 600000, -300001, -300000});
    out.push_back(late);
    std::vector<int32_t> repeats;
    for (int i = 0; i < 30000; ++i) repeats.push_back(static_cast<int32_t>(random() % 5000) * 7);
    out.push_back(repeats);
    return out;
  }();
  for (size_t s = 0; s < sequences.size(); ++s) {
    TPrimaryKeys keys;
    std::set<int32_t> expected;
    for (const int32_t k : sequences[s]) {
      ASSERT_EQ(keys.Insert(k), expected.insert(k).second) << s << " " << k;
      ASSERT_TRUE(keys.Contains(k));
    }
    EXPECT_EQ(keys.Size(), expected.size()) << s;
    EXPECT_EQ(keys.Sorted(), std::vector<int32_t>(expected.begin(), expected.end())) << s;
    for (int probe = 0; probe < 20000; ++probe) {
      // Even probes stay within -50000 to 149999, where dense runs give hits; odd ones range over
      // all 32-bit values.
      const int32_t k = probe % 2 ? static_cast<int32_t>(random()) : static_cast<int32_t>(random() % 200000) - 50000;
      ASSERT_EQ(keys.Contains(k), expected.count(k) == 1) << s << " " << k;
    }
  }
  TPrimaryKeys keys;
  keys.Insert(5);
  keys.Clear();
  EXPECT_TRUE(keys.Empty());
  EXPECT_FALSE(keys.Contains(5));
}

}  // namespace
