#include "platform/PageBudget.h"

#include <limits>

namespace rastelle {

namespace {
thread_local TPageBudget* CurrentBudget = nullptr;

std::string Megabytes(std::uint64_t Bytes) { return std::to_string((Bytes + (1u << 20) - 1) >> 20) + " MB"; }
}  // namespace

TPageBudget::TPageBudget(std::uint64_t Bytes) : FLimit(Bytes), FOuter(CurrentBudget) { CurrentBudget = this; }

TPageBudget::~TPageBudget() { CurrentBudget = FOuter; }

TPageBudgetPause::TPageBudgetPause() : FPaused(CurrentBudget) { CurrentBudget = nullptr; }

TPageBudgetPause::~TPageBudgetPause() { CurrentBudget = FPaused; }

void TPageBudget::Charge(std::uint64_t Bytes, std::string_view What) {
  if (Bytes > Left())
    throw EPageTooLarge("Page too large: " + std::string(What) + " of " + Megabytes(Bytes) + " would pass the " +
                        Megabytes(FLimit) + " this page may use (" + Megabytes(FUsed) + " already taken)");
  FUsed += Bytes;
}

void ChargePageBytes(std::uint64_t Bytes, std::string_view What) {
  if (CurrentBudget) CurrentBudget->Charge(Bytes, What);
}

std::uint64_t PageBytesLeft() noexcept {
  return CurrentBudget ? CurrentBudget->Left() : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace rastelle
