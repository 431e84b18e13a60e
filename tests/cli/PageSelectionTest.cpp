/*
 * Checks how the page options of the convert command become a first and last page for a document
 * of a given size, and the messages given when they cannot. Pages parses the words, reads a
 * request from them and resolves it against the count; a table of cases then expects either a
 * range or a message fragment.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cli/PageSelection.h"

namespace rastelle {
namespace {

// Reads the options as the convert command does and checks them against PageCount.
std::optional<cli::TPageRange> Pages(std::vector<std::string> Words, int PageCount, std::string& Problem) {
  std::vector<char*> argv;
  for (auto& w : Words) argv.push_back(w.data());
  cli::TArgs args(static_cast<int>(argv.size()), argv.data(), {"--pages", "--page", "--first", "-f", "--last", "-l"}, {});
  const auto request = cli::ReadPageRequest(args, Problem);
  // A request that fails to parse stops here with Problem already set, before the page count is
  // consulted.
  if (!request) return std::nullopt;
  return cli::ResolvePages(*request, PageCount, "doc.pdf", Problem);
}

TEST(PageSelection, RangesAndTheirLimits) {
  struct Case { std::vector<std::string> Words; int Count; int First, Last; const char* Problem; };
  // First and Last are checked only when Problem is empty; otherwise the range must be absent and
  // the message must contain Problem. For example "-f 2 -l 900" on 5 pages becomes 2 to 5, while
  // "--first 6" is out of range.
  const Case cases[] = {
      {{}, 5, 1, 5, ""},
      {{"--pages", "all"}, 5, 1, 5, ""},
      {{"--pages", "2-4"}, 5, 2, 4, ""},
      {{"--pages", "5"}, 5, 5, 5, ""},
      {{"--pages", "current"}, 5, 1, 1, ""},
      {{"--pages", "current", "--page", "4"}, 5, 4, 4, ""},
      {{"--first", "3"}, 5, 3, 5, ""},
      {{"--last", "2"}, 5, 1, 2, ""},
      {{"-f", "2", "-l", "900"}, 5, 2, 5, ""},
      {{"--pages", "6"}, 5, 0, 0, "page 6 is out of range: doc.pdf has 5 pages"},
      {{"--pages", "4-6"}, 5, 0, 0, "page 6 is out of range: doc.pdf has 5 pages"},
      {{"--pages", "2"}, 1, 0, 0, "page 2 is out of range: doc.pdf has 1 page"},
      {{}, 0, 0, 0, "page 1 is out of range: doc.pdf has 0 pages"},
      {{"--first", "6"}, 5, 0, 0, "page 6 is out of range"},
      {{"--pages", "0"}, 5, 0, 0, "--pages takes page numbers from 1 to 2147483647, not '0'"},
      {{"--pages", "-3"}, 5, 0, 0, "--pages takes page numbers"},
      {{"--pages", "1-2147483648"}, 5, 0, 0, "not '2147483648'"},
      {{"--pages", "99999999999999999999"}, 5, 0, 0, "not '99999999999999999999'"},
      {{"--pages", "3-2"}, 5, 0, 0, "A <= B"},
      {{"--pages", "1-"}, 5, 0, 0, "not ''"},
      {{"--pages", " 1"}, 5, 0, 0, "not ' 1'"},
      {{"--pages", "1-2", "-f", "1"}, 5, 0, 0, "exclude each other"},
      {{"--first", "4", "--last", "3"}, 5, 0, 0, "--last must not come before --first"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const auto range = Pages(c.Words, c.Count, problem);
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    // An empty Problem string marks a case that must succeed.
    if (*c.Problem) {
      EXPECT_FALSE(range) << words;
      EXPECT_NE(problem.find(c.Problem), std::string::npos) << words << ": " << problem;
    } else {
      ASSERT_TRUE(range) << words << ": " << problem;
      EXPECT_EQ(range->First, c.First) << words;
      EXPECT_EQ(range->Last, c.Last) << words;
    }
  }
}

}  // namespace
}  // namespace rastelle
