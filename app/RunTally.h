#pragma once
// What a conversion run has done so far, kept as numbers so that the progress ring can be
// written again in another language at any time.
#include <QString>
#include <array>
#include <atomic>

namespace rastelle::app {

class TProgressRing;

struct TRunTally {
  enum TPhase { rpSinglePage, rpRunning, rpFinished, rpCancelled };
  TPhase Phase = rpSinglePage;
  int Done = 0;    // pages (images) handled, skipped ones included
  int Total = 0;
  int Failed = 0;  // pages that could not be written
};

// Writes the tally into the ring: maximum, position, centre text and caption.
void ShowRunTally(TProgressRing& Ring, const TRunTally& Tally, const std::array<QString, 61>& LangStrings);

// While a run goes on, the window starts no other one (in either workflow).
struct TRunState {
  bool Active = false;
  std::atomic<bool> CancelRequested = false;  // stop after the current page (read by the worker)
};

}  // namespace rastelle::app
