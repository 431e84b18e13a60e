/*
 * Tests a warning list that keeps each distinct text once, in the order added, stops storing at
 * limits::kMaxWarnings and counts the texts it turns away. Merging follows the same rule and adds
 * the dropped counts together.
 */
#include "pdf/core/PDFWarnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Limits.h"

namespace rastelle {
namespace {

TEST(PDFWarnings, KeepsEachTextOnceAndCountsWhatIsBeyondTheCapacity) {
  TPDFWarnings w;
  EXPECT_TRUE(w.Empty());
  for (int i = 0; i < 3; ++i) w.Add("unknown operator xyz skipped");
  w.Add("object 7 could not be read and was skipped");
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{"unknown operator xyz skipped", "object 7 could not be read and was skipped"}));
  EXPECT_EQ(w.Dropped(), 0u);
  EXPECT_TRUE(w.Contains("object 7"));
  EXPECT_FALSE(w.Contains("object 8"));

  // A hostile file repeating distinct faults cannot grow the list.
  for (std::size_t i = 0; i < 3 * limits::kMaxWarnings; ++i) w.Add("object " + std::to_string(100 + i));
  EXPECT_EQ(w.Messages().size(), limits::kMaxWarnings);
  // Two texts were already stored, so only kMaxWarnings - 2 of the new ones fit, and the other 2 *
  // kMaxWarnings + 2 are counted.
  EXPECT_EQ(w.Dropped(), 2 * limits::kMaxWarnings + 2);
  w.Clear();
  EXPECT_TRUE(w.Empty());
}

TEST(PDFWarnings, MergeKeepsTextsOnceAndAddsTheDroppedCounts) {
  TPDFWarnings a, b;
  a.Add("one");
  a.Add("zero");
  b.Add("one");
  b.Add("two");
  for (std::size_t i = 0; i < limits::kMaxWarnings; ++i) b.Add("more " + std::to_string(i));
  a.Merge(b);
  EXPECT_EQ(a.Messages().front(), "one");
  EXPECT_EQ(a.Messages()[2], "two");
  EXPECT_EQ(a.Messages().size(), limits::kMaxWarnings);
  // a already holds one and zero, takes two as its third text, and runs out of room one numbered
  // text before b's list ends.
  EXPECT_EQ(a.Dropped(), b.Dropped() + 1);
}

}  // namespace
}  // namespace rastelle
