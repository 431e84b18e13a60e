/*
 * Splits argv into positional words, option values and flags in a single pass inside the
 * constructor, and the accessors only read the three collections that pass fills. The first
 * unknown option, or a value option with no value, stops the pass with FError set, leaving the
 * collections partly filled. ParseInt and ParseDouble turn option texts into numbers and accept
 * only a match of the whole text.
 */
#include "cli/Args.h"

#include <charconv>

namespace rastelle::cli {

TArgs::TArgs(int argc, char** argv, std::set<std::string> ValueOptions, std::set<std::string> FlagOptions) {
  bool optionsEnded = false;
  // Index 0 is parsed like any other word, so argv must hold only the arguments themselves.
  for (int i = 0; i < argc; ++i) {
    std::string word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is shorter than 2, so it stays positional like any word not starting with '-'.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      FPositional.push_back(word);
      continue;
    }
    std::string value;
    bool hasInlineValue = false;
    // Only long options split at '=': "--page=3" gives name "--page" and value "3", while "-o=x"
    // stays whole and is then reported as unknown.
    if (const auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
      value = word.substr(eq + 1);
      word = word.substr(0, eq);
      hasInlineValue = true;
    }
    if (ValueOptions.count(word)) {
      if (!hasInlineValue) {
        if (i + 1 >= argc) {
          FError = "option " + word + " needs a value";
          return;
        }
        value = argv[++i];
      }
      FValues[word] = value;
    } else if (FlagOptions.count(word) && !hasInlineValue) {
      FFlags.insert(word);
    } else {
      FError = "unknown option " + word;
      return;
    }
  }
}

std::optional<std::string> TArgs::Value(const std::string& Name) const {
  auto it = FValues.find(Name);
  if (it == FValues.end()) return std::nullopt;
  return it->second;
}

std::optional<int> ParseInt(const std::string& Text, int Min, int Max) {
  int v = 0;
  const char* end = Text.data() + Text.size();
  auto [p, ec] = std::from_chars(Text.data(), end, v);
  // from_chars stops at the first character that is not part of the number, so p != end rejects
  // "3x"; text too large for int sets ec.
  if (ec != std::errc() || p != end || Text.empty() || v < Min || v > Max) return std::nullopt;
  return v;
}

std::optional<double> ParseDouble(const std::string& Text) {
  double v = 0;
  const char* end = Text.data() + Text.size();
  auto [p, ec] = std::from_chars(Text.data(), end, v);
  if (ec != std::errc() || p != end || Text.empty()) return std::nullopt;
  return v;
}

}  // namespace rastelle::cli
