#pragma once
// A small command-line reader: positional words and "--name value" / "--flag" options.
// "--" ends the options: every word after it is positional, also one that starts with '-'.
// A lone "-" is positional (standard input or output).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rastelle::cli {

class TArgs {
 public:
  // ValueOptions take a value ("--page 3" or "--page=3"); FlagOptions stand alone.
  TArgs(int argc, char** argv, std::set<std::string> ValueOptions, std::set<std::string> FlagOptions);

  bool Ok() const { return FError.empty(); }
  const std::string& Error() const { return FError; }
  const std::vector<std::string>& Positional() const { return FPositional; }
  bool Has(const std::string& Name) const { return FValues.count(Name) || FFlags.count(Name); }
  std::optional<std::string> Value(const std::string& Name) const;

 private:
  std::vector<std::string> FPositional;
  std::map<std::string, std::string> FValues;
  std::set<std::string> FFlags;
  std::string FError;
};

// Whole-string number parsing without locale; nothing when the text is not a number or
// lies outside [Min, Max].
std::optional<int> ParseInt(const std::string& Text, int Min, int Max);
std::optional<double> ParseDouble(const std::string& Text);

}  // namespace rastelle::cli
