/*
 * Turns the page options into a TPageRequest before any document is open, then ResolvePages checks
 * that request against a document's page count. Each reader sets Problem and returns nothing at
 * the first bad value. The --first/--last form may run past the end, while --pages and --page may
 * not. ResolvePages reports the file name and the page count in its message.
 */
#include "cli/PageSelection.h"

#include <algorithm>
#include <limits>

namespace rastelle::cli {

namespace {

constexpr int kMaxPage = std::numeric_limits<int>::max();

// Accepts 1..INT_MAX, and the message names both the option and the rejected text.
std::optional<int> PageNumber(const std::string& Text, const char* Option, std::string& Problem) {
  const auto page = ParseInt(Text, 1, kMaxPage);
  if (!page) Problem = std::string(Option) + " takes page numbers from 1 to " + std::to_string(kMaxPage) + ", not '" + Text + "'";
  return page;
}

// The long form wins when both the long and short forms are given.
std::optional<std::string> FirstValue(const TArgs& Args, const char* Long, const char* Short) {
  if (auto v = Args.Value(Long)) return v;
  return Args.Value(Short);
}

}  // namespace

std::optional<TPageRequest> ReadSinglePage(const TArgs& Args, std::string& Problem) {
  const auto page = PageNumber(Args.Value("--page").value_or("1"), "--page", Problem);
  if (!page) return std::nullopt;
  return TPageRequest{*page, *page, false};
}

std::optional<TPageRequest> ReadPageRequest(const TArgs& Args, std::string& Problem) {
  const auto first = FirstValue(Args, "--first", "-f");
  const auto last = FirstValue(Args, "--last", "-l");
  const auto pages = Args.Value("--pages");
  if ((first || last) && pages) {
    Problem = "--pages and --first/--last exclude each other";
    return std::nullopt;
  }
  if (first || last) {
    TPageRequest request;
    // With --first alone, Last stays empty, meaning up to the last page.
    request.LastMayExceed = true;
    if (first) {
      const auto n = PageNumber(*first, "--first", Problem);
      if (!n) return std::nullopt;
      request.First = *n;
    }
    if (last) {
      request.Last = PageNumber(*last, "--last", Problem);
      if (!request.Last) return std::nullopt;
      // The order is checked only when both are given. --last 3 alone keeps First at 1.
      if (*request.Last < request.First) {
        Problem = "--last must not come before --first";
        return std::nullopt;
      }
    }
    return request;
  }
  const std::string text = pages.value_or("all");
  if (text == "all") return TPageRequest{};
  if (text == "current") return ReadSinglePage(Args, Problem);
  // "3-7" gives pages 3 to 7. "5" has no dash, so substr(0, npos) takes the whole text and gives
  // page 5. "-7" fails because the empty part before the dash is not a page number.
  const auto dash = text.find('-');
  const auto from = PageNumber(text.substr(0, dash), "--pages", Problem);
  if (!from) return std::nullopt;
  if (dash == std::string::npos) return TPageRequest{*from, *from, false};
  const auto to = PageNumber(text.substr(dash + 1), "--pages", Problem);
  if (!to) return std::nullopt;
  if (*to < *from) {
    Problem = "--pages A-B needs A <= B, not '" + text + "'";
    return std::nullopt;
  }
  return TPageRequest{*from, *to, false};
}

std::optional<TPageRange> ResolvePages(const TPageRequest& Request, int PageCount, const std::string& File,
                                       std::string& Problem) {
  const auto outside = [&](int Page) {
    Problem = "page " + std::to_string(Page) + " is out of range: " + File + " has " + std::to_string(PageCount) +
              (PageCount == 1 ? " page" : " pages");
    return std::nullopt;
  };
  // A first page beyond the end is always an error, even when LastMayExceed is set.
  if (Request.First > PageCount) return outside(Request.First);
  const int last = Request.Last.value_or(PageCount);
  if (last > PageCount && !Request.LastMayExceed) return outside(last);
  // The request {2, 50, may exceed} on 10 pages gives {2, 10}. Without may exceed, page 50 is out
  // of range.
  return TPageRange{Request.First, std::min(last, PageCount)};
}

}  // namespace rastelle::cli
