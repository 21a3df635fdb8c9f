#pragma once
// Searches in short lines. Document lines are a few dozen characters long; a
// plain loop beats the library's vectorised searches, whose setup costs more
// than such a line.
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varno::checker {

inline constexpr size_t kNotFound = std::string_view::npos;

inline size_t FindChar(std::string_view text, char c, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == c) return i;
  return kNotFound;
}

// First occurrence of the two characters a, b side by side.
inline size_t FindPair(std::string_view text, char a, char b, size_t from = 0) {
  for (size_t i = from; i + 1 < text.size(); ++i)
    if (text[i] == a && text[i + 1] == b) return i;
  return kNotFound;
}

inline size_t FindText(std::string_view text, std::string_view part, size_t from = 0) {
  if (part.empty()) return from <= text.size() ? from : kNotFound;
  const char first = part[0];
  for (size_t i = from; i + part.size() <= text.size(); ++i) {
    if (text[i] != first) continue;
    size_t k = 1;
    while (k < part.size() && text[i + k] == part[k]) ++k;
    if (k == part.size()) return i;
  }
  return kNotFound;
}

inline bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != kNotFound; }

// Equality of two short texts.
inline bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Whether TagOfLine(line) equals `form`, a tag without blanks whose only ">" is
// its last character (such as "<Nev>" or "<Nev/>"): the line's characters up to
// its first ">", blanks and tabs left out, are compared as they come, so most
// lines are told apart at their first characters.
inline bool TagIs(std::string_view line, std::string_view form) {
  size_t j = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') continue;
    if (j == form.size() || c != form[j]) return false;
    if (++j == form.size()) return true;  // matched up to the form's ">"
  }
  return false;
}

// The lines of a loaded document are followed by at least kLinePadding readable
// bytes (the next lines, then padding after the file), so the searches below
// may read whole 16-byte blocks past a line's end. Never use them on other text.
inline constexpr size_t kLinePadding = 64;

// Index of the first character of a document line that is neither a blank nor a
// tab; the line's size when there is none.
inline size_t SkipIndentPadded(std::string_view line) {
  const size_t n = line.size();
#if defined(__SSE2__)
  const char* p = line.data();
  for (size_t i = 0; i < n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (other) {
      const size_t k = i + static_cast<size_t>(__builtin_ctz(other));
      return k < n ? k : n;
    }
  }
  return n;
#else
  size_t i = 0;
  while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i;
#endif
}

// A tag form, also held in a zero-padded block for comparing 16 characters at
// once (forms of up to 32 characters; longer ones are compared as text).
struct PaddedForm {
  alignas(16) char bytes[32] = {};
  std::string text;
  void Assign(std::string_view form) {
    text = std::string(form);
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = i < form.size() ? form[i] : '\0';
  }
};

// Index of the first `c` at or after `from` in a document line; kNotFound when
// there is none.
inline size_t FindCharPadded(std::string_view line, char c, size_t from = 0) {
#if defined(__SSE2__)
  const size_t n = line.size();
  const char* p = line.data();
  const __m128i needle = _mm_set1_epi8(c);
  for (size_t i = from; i < n; i += 16) {
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), needle)));
    if (mask) {
      const size_t k = i + static_cast<size_t>(__builtin_ctz(mask));
      return k < n ? k : kNotFound;
    }
  }
  return kNotFound;
#else
  return FindChar(line, c, from);
#endif
}

// Index of the first `a` directly followed by `b` at or after `from` in a
// document line; kNotFound when there is none.
inline size_t FindPairPadded(std::string_view line, char a, char b, size_t from = 0) {
#if defined(__SSE2__)
  const size_t n = line.size();
  const char* p = line.data();
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  for (size_t i = from; i < n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, va), _mm_cmpeq_epi8(next, vb))));
    if (mask) {
      const size_t k = i + static_cast<size_t>(__builtin_ctz(mask));
      return k + 1 < n ? k : kNotFound;
    }
  }
  return kNotFound;
#else
  return FindPair(line, a, b, from);
#endif
}

// ValueOfLine for a document line.
inline std::string_view ValueOfLinePadded(std::string_view line) {
  const size_t open = FindCharPadded(line, '>');
  if (open == kNotFound) return {};
  const size_t close = FindPairPadded(line, '<', '/', open + 1);
  if (close == kNotFound) return {};
  return line.substr(open + 1, close - open - 1);
}

// TagIs for a document line (see kLinePadding).
inline bool TagIsPadded(std::string_view line, std::string_view form) {
  if (line.empty()) return false;
  const size_t n = line.size();
  const size_t m = form.size();
  const size_t i = SkipIndentPadded(line);
  size_t k = 0;
  while (k < m && i + k < n && line[i + k] == form[k]) ++k;
  if (k == m) return true;
  if (i + k >= n) return false;
  // A blank inside the tag: go on leaving blanks out.
  const char c = line[i + k];
  if (c != ' ' && c != '\t') return false;
  return TagIs(line.substr(i + k), form.substr(k));
}

// Same, with the form in a padded block.
inline bool TagIsPadded(std::string_view line, const PaddedForm& form) {
#if defined(__SSE2__)
  const size_t m = form.text.size();
  if (line.empty() || m > 32) return TagIsPadded(line, std::string_view(form.text));
  const size_t n = line.size();
  const size_t i = SkipIndentPadded(line);
  const char* p = line.data() + i;
  unsigned eq = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(form.bytes)))));
  if (m > 16)
    eq |= static_cast<unsigned>(_mm_movemask_epi8(
              _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                             _mm_load_si128(reinterpret_cast<const __m128i*>(form.bytes + 16)))))
          << 16;
  const unsigned need = m >= 32 ? 0xFFFFFFFFu : (1u << m) - 1u;
  const unsigned miss = ~eq & need;
  if (miss == 0) return i + m <= n;
  const size_t k = static_cast<size_t>(__builtin_ctz(miss));
  if (i + k >= n) return false;
  const char c = p[k];
  if (c != ' ' && c != '\t') return false;
  return TagIs(line.substr(i + k), std::string_view(form.text).substr(k));
#else
  return TagIsPadded(line, std::string_view(form.text));
#endif
}

// Whether `text` with every space removed contains `part` (which holds no space).
inline bool ContainsWithoutSpaces(std::string_view text, std::string_view part) {
  if (part.empty()) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != part[0]) continue;
    size_t j = 1;
    size_t k = i + 1;
    while (j < part.size() && k < text.size()) {
      if (text[k] == ' ') {
        ++k;
        continue;
      }
      if (text[k] != part[j]) break;
      ++j;
      ++k;
    }
    if (j == part.size()) return true;
  }
  return false;
}
inline bool Contains(std::string_view text, char c) { return FindChar(text, c) != kNotFound; }

}  // namespace varno::checker
