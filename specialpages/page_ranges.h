// The page texts a user types for inserts ("3 5,7-9") and exception pages, read into pages and
// ranges, and the merging of exception ranges. Plain values in and out: nothing here talks to
// the host, so the rules can be checked against a model without a feature store.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plugin::special {

inline constexpr long kHighestPage = 65000;
inline constexpr long kLowestPage = 1;
inline constexpr std::size_t kLongestPageToken = 11;
// Pages in one insert entry, ranges in one exception entry, and records of each kind.
inline constexpr std::size_t kSpecialPageLimit = 250;

// Why a page text was refused; each has one pop-up.
enum class PageTextError { kNone, kMinimumPage, kInvalidRange, kPageNumber, kLimit };

struct PageRange {
  long first = 0;
  long last = 0;
  bool operator==(const PageRange&) const = default;
};

// The text the token loop reads: leading characters up to the first digit dropped; a run of
// blanks between two digits becomes one ",", any other run of blanks is dropped ("3 - 5" reads
// "3-5", "3 5" reads "3,5").
std::string NormalisePageText(std::string_view text);

// Every page of every token, in the order typed, duplicates kept. Stops at the first refused
// token; `pages` then holds what was read before it. More than `limit` pages is kLimit.
PageTextError ParsePages(std::string_view text, std::size_t limit, std::vector<long>& pages);

// One range a token, in the order typed. More than `limit` tokens is kLimit.
PageTextError ParsePageRanges(std::string_view text, std::size_t limit,
                              std::vector<PageRange>& ranges);

// "first-last", or "first" when both are the same page.
std::string FormatPageRange(const PageRange& range);

// A range text as the list holds it: split at the first "-", each side read as a number (its
// leading digits; none reads 0); without "-" both ends are the whole text. A number too large
// for a page reads as one past the highest page, never as a small page.
PageRange ReadPageRange(std::string_view text);

// The ranges ordered by first page (stable) and joined where they share a page or one starts
// on the page after another ends. `merged` is set when any two were joined.
std::vector<PageRange> MergePageRanges(std::vector<PageRange> ranges, bool& merged);

// Whether two ranges share at least one page.
inline bool RangesOverlap(const PageRange& a, const PageRange& b) {
  return a.first <= b.last && b.first <= a.last;
}

}  // namespace plugin::special
