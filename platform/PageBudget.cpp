/*
 * Keeps a per-thread chain of page budgets. Each TPageBudget becomes the thread's current budget,
 * and its charges also go to a shared TProcessBudget updated by compare-and-swap. TPageBudgetPause
 * hides the current budget for a scope, and TPageBudgetRewind gives back what was charged inside
 * its scope. All three restore the pointer they saw, so they must end on their own thread in
 * reverse order of creation.
 */
#include "platform/PageBudget.h"

#include <limits>

namespace rastelle {

namespace {
thread_local TPageBudget* CurrentBudget = nullptr;

// Rounds up to whole mebibytes: 1 byte shows as 1 MB, and 1 MiB plus 1 byte as 2 MB.
std::string Megabytes(std::uint64_t Bytes) { return std::to_string((Bytes + (1u << 20) - 1) >> 20) + " MB"; }
}  // namespace

bool TProcessBudget::TryTake(std::uint64_t Bytes) noexcept {
  std::uint64_t used = FUsed.load();
  do {
    // Bytes is checked against the limit first, and then used is compared with limit minus Bytes,
    // so the sum cannot overflow. A failed exchange reloads used and repeats the check.
    if (Bytes > FLimit.load() || used > FLimit.load() - Bytes) return false;
  } while (!FUsed.compare_exchange_weak(used, used + Bytes));
  return true;
}

TProcessBudget& ProcessBudget() noexcept {
  static TProcessBudget process(limits::kMaxRenderBytes);
  return process;
}

TPageBudget::TPageBudget(std::uint64_t Bytes, TProcessBudget& Process)
    : FLimit(Bytes), FProcess(Process), FOuter(CurrentBudget) {
  CurrentBudget = this;
}

TPageBudget::~TPageBudget() {
  FProcess.Give(FUsed);
  CurrentBudget = FOuter;
}

TPageBudgetPause::TPageBudgetPause() : FPaused(CurrentBudget) { CurrentBudget = nullptr; }

TPageBudgetPause::~TPageBudgetPause() { CurrentBudget = FPaused; }

TPageBudgetRewind::TPageBudgetRewind() : FBudget(CurrentBudget), FMark(FBudget ? FBudget->Used() : 0) {}

TPageBudgetRewind::~TPageBudgetRewind() {
  if (FBudget) FBudget->ReturnTo(FMark);
}

void TPageBudget::Charge(std::uint64_t Bytes, std::string_view What) {
  if (Bytes > Left())
    throw EPageTooLarge("Page too large: " + std::string(What) + " of " + Megabytes(Bytes) + " would pass the " +
                        Megabytes(FLimit) + " this page may use (" + Megabytes(FUsed) + " already taken)");
  if (!FProcess.TryTake(Bytes)) {
    // The process total is read again after the failed take and may have changed since; clamping
    // at zero keeps the difference from wrapping.
    const std::uint64_t others = FProcess.Used() > FUsed ? FProcess.Used() - FUsed : 0;
    const std::string taken = "(" + Megabytes(FUsed) + " taken by this page, " + Megabytes(others) + " by others)";
    // Alone, the page would have had the whole process budget: only then is waiting worth it.
    if (FUsed + Bytes <= FProcess.Limit())
      throw EMemoryTakenByOthers("Not enough memory while other pages render: " + std::string(What) + " of " +
                                 Megabytes(Bytes) + " would pass the " + Megabytes(FProcess.Limit()) +
                                 " all pages may use together " + taken);
    throw EPageTooLarge("Page too large: " + std::string(What) + " of " + Megabytes(Bytes) + " would pass the " +
                        Megabytes(FProcess.Limit()) + " all pages may use together " + taken);
  }
  FUsed += Bytes;
}

void TPageBudget::ReturnTo(std::uint64_t Mark) noexcept {
  // A mark at or above current use gives nothing back, so a rewind never adds a charge.
  if (Mark >= FUsed) return;
  FProcess.Give(FUsed - Mark);
  FUsed = Mark;
}

void ChargePageBytes(std::uint64_t Bytes, std::string_view What) {
  if (CurrentBudget) CurrentBudget->Charge(Bytes, What);
}

std::uint64_t PageBytesLeft() noexcept {
  return CurrentBudget ? CurrentBudget->Left() : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace rastelle
