#pragma once
// The engine's one exception type. It is thrown inside the engine and caught at fixed
// boundaries only: the loader, each interpretation run, each image, and the facade,
// which turn it into result codes and error texts.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace rastelle {

enum TPDFErrorKind {
  ekSyntax,       // malformed input that a lenient reader may step over
  ekFormat,       // input that cannot be made sense of
  ekLimit,        // input that would exceed a bound of platform/Limits.h
  ekUnsupported,  // valid input using something the engine does not handle
  ekPassword,     // encrypted and the password does not open it
  ekIO,           // a file or stream could not be read or written
};

class EPDFError : public std::runtime_error {
 public:
  // Pos is the 1-based byte position the failure refers to, 0 when unknown.
  EPDFError(TPDFErrorKind Kind, const std::string& Message, std::int64_t Pos = 0)
      : std::runtime_error(Message), FKind(Kind), FPos(Pos) {}

  TPDFErrorKind Kind() const noexcept { return FKind; }
  std::int64_t Pos() const noexcept { return FPos; }

 private:
  TPDFErrorKind FKind;
  std::int64_t FPos;
};

}  // namespace rastelle
