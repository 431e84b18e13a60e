/*
 * Finds object headers in raw PDF bytes by locating each "obj" and matching digits and white space
 * backwards from it. It then keeps the text of the last trailer dictionary. LoadFromStream clears
 * both results first, so each call replaces the previous scan.
 */
#include "pdf/core/RawAnalyser.h"

#include <charconv>

#include "pdf/core/PDFChars.h"

namespace rastelle {

namespace {

// Matches "<white><digits><white><digits><white>obj" ending at the "obj" at X, looking
// back no further than 47 bytes.
bool MatchHeader(std::string_view S, std::size_t X, TRawObjectHeader& Out) {
  if (X + 3 > S.size() || S.compare(X, 3, "obj") != 0) return false;
  // A header longer than 47 bytes reaches this floor inside a digit run, and the next white-space
  // step then finds nothing.
  const std::size_t floor = X >= 47 ? X - 47 : 0;
  std::size_t p = X;
  auto backOver = [&](auto Pred) {
    const std::size_t end = p;
    while (p > floor && Pred(S[p - 1])) --p;
    return end - p;
  };
  if (backOver(IsPDFWhite) == 0) return false;
  const std::size_t genEnd = p;
  if (backOver(IsPDFDigit) == 0) return false;
  const std::size_t genStart = p;
  if (backOver(IsPDFWhite) == 0) return false;
  const std::size_t numEnd = p;
  if (backOver(IsPDFDigit) == 0) return false;
  const std::size_t numStart = p;
  // The object number must follow white space, so a header at offset 0 or one glued to other text
  // is rejected.
  if (p == 0 || !IsPDFWhite(S[p - 1])) return false;
  std::int32_t num = 0, gen = 0;
  // from_chars fails on values beyond int32, so an overlong number is not taken as a header.
  if (std::from_chars(S.data() + numStart, S.data() + numEnd, num).ec != std::errc() ||
      std::from_chars(S.data() + genStart, S.data() + genEnd, gen).ec != std::errc())
    return false;
  Out = {num, gen, static_cast<std::int64_t>(numStart)};
  return true;
}

}  // namespace

void TFPLRawAnalyser::LoadFromStream(std::string_view Source) {
  FObjects.clear();
  FTrailer.clear();
  // Each "endobj" is matched here too; MatchHeader rejects it because "d" precedes "obj" rather
  // than white space.
  for (std::size_t x = Source.find("obj"); x != std::string_view::npos; x = Source.find("obj", x + 1)) {
    TRawObjectHeader h;
    if (MatchHeader(Source, x, h)) FObjects.push_back(h);
  }
  const std::size_t trailer = Source.rfind("trailer");
  if (trailer == std::string_view::npos) return;
  const std::size_t open = Source.find("<<", trailer);
  if (open == std::string_view::npos || open + 2 >= Source.size()) return;
  // At most 2048 bytes from the "<<" are kept; when no ">>" lies in that span, the whole span
  // stays.
  std::string_view text = Source.substr(open, 2048);
  if (const std::size_t close = text.find(">>"); close != std::string_view::npos) text = text.substr(0, close + 2);
  FTrailer.assign(text);
}

}  // namespace rastelle
