#include "checker/rule_walk.h"

#include <algorithm>

#include "common/textutil.h"

namespace varno::checker {

KeyText RuleWalk::ParseKey(std::string_view line, int32_t& key) {
  const std::string_view v = ValueOfLinePadded(line);
  if (v.empty()) return KeyText::Empty;
  return TryStrToInt(v, key) ? KeyText::Integer : KeyText::Other;
}

KeyText RuleWalk::NotedKey(size_t ordinal, int32_t& key) const {
  key = trace_.keys[ordinal];
  if (key != 0) return KeyText::Integer;
  // Empty values and other texts are noted as 0 and listed apart.
  const uint32_t at = static_cast<uint32_t>(ordinal);
  if (std::binary_search(trace_.emptyKeys.begin(), trace_.emptyKeys.end(), at)) return KeyText::Empty;
  if (std::binary_search(trace_.otherKeys.begin(), trace_.otherKeys.end(), at)) return KeyText::Other;
  return KeyText::Integer;
}

void RuleWalk::StartKeyNotes(size_t lines) {
  // Two bytes a line at most: four for each key line and for each listed one.
  trace_.keys.clear();
  trace_.emptyKeys.clear();
  trace_.otherKeys.clear();
  trace_.keyLimit = lines / 2 + 16;
  trace_.keysNoting = useNotes_;
  trace_.keysComplete = false;
  keyAt_ = -1;
}

void RuleWalk::NoteKey(std::string_view line) {
  keyAt_ = -1;
  if (!trace_.keysNoting) return;
  if (trace_.keys.size() + trace_.emptyKeys.size() + trace_.otherKeys.size() >= trace_.keyLimit) {
    // The later key checks read the lines themselves.
    trace_.keysNoting = false;
    std::deque<int32_t>().swap(trace_.keys);
    std::vector<uint32_t>().swap(trace_.emptyKeys);
    std::vector<uint32_t>().swap(trace_.otherKeys);
    return;
  }
  const uint32_t ordinal = static_cast<uint32_t>(trace_.keys.size());
  int32_t key = 0;
  switch (ParseKey(line, key)) {
    case KeyText::Empty:
      trace_.emptyKeys.push_back(ordinal);
      key = 0;
      break;
    case KeyText::Other:
      trace_.otherKeys.push_back(ordinal);
      key = 0;
      break;
    case KeyText::Integer: break;
  }
  trace_.keys.push_back(key);
  keyAt_ = ordinal;
}

}  // namespace varno::checker
