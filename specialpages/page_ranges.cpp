// Reading typed page texts into pages and ranges, and merging exception ranges.
#include "specialpages/page_ranges.h"

#include <algorithm>

namespace plugin::special {
namespace {

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kTokenCharacters = "0123456789-";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number the leading digits of `text` spell, 0 when there are none. Reading stops growing
// past the highest page, so eleven digits can neither overflow nor wrap to a small page.
long ReadNumber(std::string_view text) {
  long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    if (value > kHighestPage) return kHighestPage + 1;
  }
  return value;
}

// Reads the tokens of a page text and hands each accepted range to `store`, which returns
// false (with its error) to stop.
template <typename Store>
PageTextError ReadTokens(std::string_view typed, Store&& store) {
  const std::string text = NormalisePageText(typed);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_not_of(kTokenCharacters, at);
    if (end == std::string::npos) end = text.size();
    const std::string_view token = std::string_view(text).substr(at, end - at);
    if (token.size() > kLongestPageToken) return PageTextError::kPageNumber;
    const PageRange range = ReadPageRange(token);
    if (range.first > kHighestPage || range.last > kHighestPage) return PageTextError::kPageNumber;
    if (range.first < kLowestPage || range.last < kLowestPage) return PageTextError::kMinimumPage;
    if (range.first > range.last) return PageTextError::kInvalidRange;
    if (PageTextError error = store(range); error != PageTextError::kNone) return error;
    at = text.find_first_of(kDigits, end);
  }
  return PageTextError::kNone;
}

}  // namespace

std::string NormalisePageText(std::string_view typed) {
  const std::size_t firstDigit = typed.find_first_of(kDigits);
  if (firstDigit == std::string_view::npos) return {};
  std::string text(typed.substr(firstDigit));
  for (std::size_t start = text.find(' '); start != std::string::npos;
       start = text.find(' ', start)) {
    const std::size_t end = text.find_first_not_of(' ', start);
    const bool betweenDigits =
        end != std::string::npos && IsDigit(text[end]) && start > 0 && IsDigit(text[start - 1]);
    if (betweenDigits) {
      text.replace(start, end - start, ",");
    } else {
      text.erase(start, end == std::string::npos ? std::string::npos : end - start);
    }
  }
  return text;
}

PageTextError ParsePages(std::string_view text, std::size_t limit, std::vector<long>& pages) {
  pages.clear();
  return ReadTokens(text, [&](const PageRange& range) {
    for (long page = range.first; page <= range.last; ++page) {
      if (pages.size() >= limit) return PageTextError::kLimit;
      pages.push_back(page);
    }
    return PageTextError::kNone;
  });
}

PageTextError ParsePageRanges(std::string_view text, std::size_t limit,
                              std::vector<PageRange>& ranges) {
  ranges.clear();
  return ReadTokens(text, [&](const PageRange& range) {
    if (ranges.size() >= limit) return PageTextError::kLimit;
    ranges.push_back(range);
    return PageTextError::kNone;
  });
}

std::string FormatPageRange(const PageRange& range) {
  if (range.first == range.last) return std::to_string(range.first);
  return std::to_string(range.first) + "-" + std::to_string(range.last);
}

PageRange ReadPageRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    const long page = ReadNumber(text);
    return {page, page};
  }
  return {ReadNumber(text.substr(0, dash)), ReadNumber(text.substr(dash + 1))};
}

std::vector<PageRange> MergePageRanges(std::vector<PageRange> ranges, bool& merged) {
  merged = false;
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const PageRange& a, const PageRange& b) { return a.first < b.first; });
  // Sorted by first page, a range can only join the last one kept: every earlier one ends
  // before that one starts.
  std::vector<PageRange> out;
  for (const PageRange& range : ranges) {
    if (!out.empty() && range.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, range.last);
      merged = true;
    } else {
      out.push_back(range);
    }
  }
  return out;
}

}  // namespace plugin::special
