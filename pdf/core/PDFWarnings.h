#pragma once
// TPDFWarnings: what a load or a render repaired, skipped or substituted, in words for
// the user. A message is kept once however often it happens, and only the first
// limits::kMaxWarnings distinct messages are kept: a hostile file can repeat a fault a
// million times, the list stays small and says how many it left out.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rastelle {

class TPDFWarnings {
 public:
  // Keeps Text unless it is already kept; beyond the capacity it is counted as dropped.
  void Add(std::string Text);
  // Adds every message of Other and counts its dropped ones.
  void Merge(const TPDFWarnings& Other);
  void Clear();

  const std::vector<std::string>& Messages() const noexcept { return FMessages; }
  // Distinct messages (at least; repeats past the capacity cannot be told apart) not kept.
  std::size_t Dropped() const noexcept { return FDropped; }
  bool Empty() const noexcept { return FMessages.empty() && FDropped == 0; }
  bool Contains(std::string_view Part) const;

 private:
  std::vector<std::string> FMessages;
  std::size_t FDropped = 0;
};

}  // namespace rastelle
