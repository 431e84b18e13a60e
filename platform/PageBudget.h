#pragma once
// The memory page renders may take. Decoded stream data, decoded pictures and drawing
// surfaces are charged to the budget of the page being rendered on this thread as they are
// made, and through it to the process's budget, which every page rendered at the same time
// shares: parallel pages together stay within one bound, not one bound each. A page whose
// own total passes its budget stops with EPageTooLarge, which the render turns into a
// failed page with a clear reason; a page that would fit but finds the process's budget
// taken by other pages stops with EMemoryTakenByOthers, and may be rendered again alone.
// Nothing is charged on a thread that renders no page (loading a document, writing a PDF
// of images).
#include <atomic>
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

// The page alone would have fitted: the memory went to pages rendered beside it.
class EMemoryTakenByOthers : public EPageTooLarge {
 public:
  using EPageTooLarge::EPageTooLarge;
};

// What all pages rendered at one time may take together; thread-safe.
class TProcessBudget {
 public:
  explicit TProcessBudget(std::uint64_t Bytes) : FLimit(Bytes) {}
  std::uint64_t Limit() const noexcept { return FLimit.load(); }
  void SetLimit(std::uint64_t Bytes) noexcept { FLimit.store(Bytes); }
  std::uint64_t Used() const noexcept { return FUsed.load(); }
  // Takes Bytes when they fit; false, taking nothing, when they do not.
  bool TryTake(std::uint64_t Bytes) noexcept;
  void Give(std::uint64_t Bytes) noexcept { FUsed.fetch_sub(Bytes); }

 private:
  std::atomic<std::uint64_t> FLimit;
  std::atomic<std::uint64_t> FUsed{0};
};

// The budget of this process, limits::kMaxRenderBytes unless the front end sets another.
TProcessBudget& ProcessBudget() noexcept;

class TPageBudget {
 public:
  // Becomes the current budget of this thread until destroyed, and gives back to the
  // process's budget what it took; the one it replaces (a page rendered inside another,
  // such as a preview) returns then.
  explicit TPageBudget(std::uint64_t Bytes = limits::kMaxPageBytes, TProcessBudget& Process = ProcessBudget());
  ~TPageBudget();
  TPageBudget(const TPageBudget&) = delete;
  TPageBudget& operator=(const TPageBudget&) = delete;

  std::uint64_t Used() const noexcept { return FUsed; }
  // What this page may still take by its own bound; the process's budget may have less
  // to give, which Charge finds out (output never depends on what other pages hold).
  std::uint64_t Left() const noexcept { return FLimit - FUsed; }
  // Throws EPageTooLarge, taking nothing, when Bytes would pass this page's budget or
  // (EMemoryTakenByOthers) the process's.
  void Charge(std::uint64_t Bytes, std::string_view What);
  // Gives back what was charged since Used() returned Mark: the memory it stood for is
  // freed.
  void ReturnTo(std::uint64_t Mark) noexcept;

 private:
  std::uint64_t FLimit;
  std::uint64_t FUsed = 0;
  TProcessBudget& FProcess;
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

// What is charged to this thread's page budget while it lives is given back when it ends:
// for a part of a page (one band of a page drawn in bands) whose memory is all freed then.
class TPageBudgetRewind {
 public:
  TPageBudgetRewind();
  ~TPageBudgetRewind();
  TPageBudgetRewind(const TPageBudgetRewind&) = delete;
  TPageBudgetRewind& operator=(const TPageBudgetRewind&) = delete;

 private:
  TPageBudget* FBudget;
  std::uint64_t FMark;
};

// Charges Bytes of What ("decoded stream data", "the page surface", …) to this thread's
// page budget; throws EPageTooLarge when the page's total would pass it.
void ChargePageBytes(std::uint64_t Bytes, std::string_view What);

// What the current page may still take; the largest value without a page budget.
std::uint64_t PageBytesLeft() noexcept;

}  // namespace rastelle
