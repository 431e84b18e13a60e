#pragma once
// The memory one page's render may take in all. Decoded stream data, decoded pictures and
// drawing surfaces are charged to the budget of the page being rendered on this thread as
// they are made; a page whose total passes the budget stops with EPageTooLarge, which the
// render turns into a failed page with a clear reason. Nothing is charged on a thread that
// renders no page (loading a document, writing a PDF of images).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Limits.h"

namespace rastelle {

class EPageTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPageBudget {
 public:
  // Becomes the current budget of this thread until destroyed; the one it replaces (a
  // page rendered inside another, such as a preview) returns then.
  explicit TPageBudget(std::uint64_t Bytes = limits::kMaxPageBytes);
  ~TPageBudget();
  TPageBudget(const TPageBudget&) = delete;
  TPageBudget& operator=(const TPageBudget&) = delete;

  std::uint64_t Used() const noexcept { return FUsed; }
  std::uint64_t Left() const noexcept { return FLimit - FUsed; }
  // Throws EPageTooLarge, taking nothing, when Bytes would pass the budget.
  void Charge(std::uint64_t Bytes, std::string_view What);

 private:
  std::uint64_t FLimit;
  std::uint64_t FUsed = 0;
  TPageBudget* FOuter;
};

// No page budget on this thread while it lives: for data a document decodes once for all
// its pages (object streams), which the page that happens to ask first does not pay for.
class TPageBudgetPause {
 public:
  TPageBudgetPause();
  ~TPageBudgetPause();
  TPageBudgetPause(const TPageBudgetPause&) = delete;
  TPageBudgetPause& operator=(const TPageBudgetPause&) = delete;

 private:
  TPageBudget* FPaused;
};

// Charges Bytes of What ("decoded stream data", "the page surface", …) to this thread's
// page budget; throws EPageTooLarge when the page's total would pass it.
void ChargePageBytes(std::uint64_t Bytes, std::string_view What);

// What the current page may still take; the largest value without a page budget.
std::uint64_t PageBytesLeft() noexcept;

}  // namespace rastelle
