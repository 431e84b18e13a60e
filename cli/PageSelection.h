#pragma once
// Which pages a command works on: read from the options before any document is open,
// then checked against each document's page count.
#include <optional>
#include <string>

#include "cli/Args.h"

namespace rastelle::cli {

struct TPageRange {
  int First = 1, Last = 1;
};

struct TPageRequest {
  int First = 1;
  std::optional<int> Last;  // nothing: up to the last page
  bool LastMayExceed = false;  // --last beyond the end stops at the last page, as in pdftoppm
};

// convert: --pages current|all|A-B|A (current means --page N, default 1), or --first/-f
// and --last/-l. Nothing, with Problem set, when the options make no sense on their own.
std::optional<TPageRequest> ReadPageRequest(const TArgs& Args, std::string& Problem);
// render: --page N (default 1).
std::optional<TPageRequest> ReadSinglePage(const TArgs& Args, std::string& Problem);

// The pages of a document of PageCount pages; nothing, with Problem naming the page count,
// when a page asked for is not in the document.
std::optional<TPageRange> ResolvePages(const TPageRequest& Request, int PageCount, const std::string& File,
                                       std::string& Problem);

}  // namespace rastelle::cli
