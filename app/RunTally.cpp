/*
 * Draws a TRunTally into the progress ring each time it is called. All text comes from the
 * language table passed in, so the same tally can be shown again in another language.
 */
#include "app/RunTally.h"

#include "app/MessageIndex.h"
#include "app/Widgets.h"

namespace rastelle::app {

void ShowRunTally(TProgressRing& Ring, const TRunTally& Tally, const std::array<QString, 61>& LangStrings) {
  const QString total = LangStrings[msg::kOf] + QString::number(Tally.Total);
  // A single-page run has no per-page count, so the ring is shown full at once with 100% and the
  // done caption.
  if (Tally.Phase == TRunTally::rpSinglePage) {
    Ring.SetMaximum(100);
    Ring.SetPosition(100);
    Ring.SetCentreText(QStringLiteral("100%"));
    Ring.SetCaption(LangStrings[msg::kDone]);
    return;
  }
  // Example: Done 3 of Total 10 fills the ring to 3/10 and shows "3", the "of" text and "10".
  Ring.SetMaximum(Tally.Total);
  Ring.SetPosition(Tally.Done);
  // Before the first page the number stands apart from the separator by its own space.
  Ring.SetCentreText(Tally.Phase == TRunTally::rpRunning && Tally.Done == 0 ? QStringLiteral("1 ") + total
                                                                             : QString::number(Tally.Done) + total);
  switch (Tally.Phase) {
    case TRunTally::rpRunning: Ring.SetCaption(QString()); break;
    case TRunTally::rpCancelled: Ring.SetCaption(LangStrings[msg::kRunCancelled]); break;
    // A finished run names its failed pages if there are any; otherwise it shows the done text.
    default:
      Ring.SetCaption(Tally.Failed > 0 ? QString::number(Tally.Failed) + LangStrings[msg::kPagesFailed]
                                       : LangStrings[msg::kDone]);
  }
}

}  // namespace rastelle::app
