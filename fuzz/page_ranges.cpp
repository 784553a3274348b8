// Fuzzes the page texts of inserts and exception pages and the merging of exception ranges,
// against a plain model: the text rewritten one character at a time, numbers compared as digit
// strings (so no size of integer limits them), and merged ranges read off a table of pages.
//
// Input: the typed text, then one byte that picks the limit (1 to 256).
#include "specialpages/page_ranges.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace plugin::special;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// ==== The model ====

std::string ModelNormalise(const std::string& typed) {
  std::size_t start = 0;
  while (start < typed.size() && !Digit(typed[start])) ++start;
  std::string in = typed.substr(start), out;
  for (std::size_t i = 0; i < in.size();) {
    if (in[i] != ' ') {
      out += in[i++];
      continue;
    }
    std::size_t end = i;
    while (end < in.size() && in[end] == ' ') ++end;
    // The character before the run is what was written last.
    if (end < in.size() && Digit(in[end]) && !out.empty() && Digit(out.back())) out += ',';
    i = end;
  }
  return out;
}

// The leading digits of `text` as a page: 0 for none, kHighestPage + 1 for any number larger
// than the highest page, decided on the digit string.
long ModelNumber(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (!Digit(c)) break;
    digits += c;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  digits = digits.substr(first);
  const std::string highest = std::to_string(kHighestPage);
  if (digits.size() > highest.size() || (digits.size() == highest.size() && digits > highest))
    return kHighestPage + 1;
  return std::atol(digits.c_str());
}

struct ModelToken {
  PageTextError error;
  long first, last;
};

std::vector<ModelToken> ModelTokens(const std::string& typed) {
  const std::string text = ModelNormalise(typed);
  std::vector<ModelToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string token;
    while (i < text.size() && (Digit(text[i]) || text[i] == '-')) token += text[i++];
    ModelToken t{PageTextError::kNone, 0, 0};
    const std::size_t dash = token.find('-');
    const std::string a = dash == std::string::npos ? token : token.substr(0, dash);
    const std::string b = dash == std::string::npos ? token : token.substr(dash + 1);
    t.first = ModelNumber(a);
    t.last = ModelNumber(b);
    if (token.size() > kLongestPageToken || t.first > kHighestPage || t.last > kHighestPage)
      t.error = PageTextError::kPageNumber;
    else if (t.first == 0 || t.last == 0)
      t.error = PageTextError::kMinimumPage;
    else if (t.first > t.last)
      t.error = PageTextError::kInvalidRange;
    tokens.push_back(t);
    if (t.error != PageTextError::kNone) break;
    while (i < text.size() && !Digit(text[i])) ++i;
  }
  return tokens;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t limit = static_cast<std::size_t>(data[size - 1]) + 1;
  const std::string text(reinterpret_cast<const char*>(data), size - 1);
  Check(NormalisePageText(text) == ModelNormalise(text));
  const std::vector<ModelToken> tokens = ModelTokens(text);

  // Ranges: one a token, the first refusal or the limit ends them.
  std::vector<PageRange> ranges;
  const PageTextError rangeError = ParsePageRanges(text, limit, ranges);
  std::vector<PageRange> modelRanges;
  PageTextError modelError = PageTextError::kNone;
  for (const ModelToken& t : tokens) {
    if (t.error != PageTextError::kNone) {
      modelError = t.error;
      break;
    }
    if (modelRanges.size() >= limit) {
      modelError = PageTextError::kLimit;
      break;
    }
    modelRanges.push_back({t.first, t.last});
  }
  Check(rangeError == modelError && ranges == modelRanges);

  // Pages: every page of every range until the limit.
  std::vector<long> pages;
  const PageTextError pageError = ParsePages(text, limit, pages);
  std::vector<long> modelPages;
  PageTextError modelPageError = PageTextError::kNone;
  for (const ModelToken& t : tokens) {
    if (t.error != PageTextError::kNone) {
      modelPageError = t.error;
      break;
    }
    if (modelPages.size() + static_cast<std::size_t>(t.last - t.first + 1) > limit) {
      for (long p = t.first; modelPages.size() < limit; ++p) modelPages.push_back(p);
      modelPageError = PageTextError::kLimit;
      break;
    }
    for (long p = t.first; p <= t.last; ++p) modelPages.push_back(p);
  }
  Check(pageError == modelPageError && pages == modelPages);

  // Merging: the merged ranges are the runs of the pages any range covers.
  bool joined = false;
  const std::vector<PageRange> merged = MergePageRanges(ranges, joined);
  // How many ranges start minus how many have ended at each page; a page is covered while the
  // running sum is above 0.
  std::vector<int> change(static_cast<std::size_t>(kHighestPage) + 2, 0);
  for (const PageRange& r : ranges) {
    ++change[static_cast<std::size_t>(r.first)];
    --change[static_cast<std::size_t>(r.last) + 1];
  }
  std::vector<PageRange> runs;
  int covering = 0;
  for (long p = 1; p <= kHighestPage; ++p) {
    covering += change[static_cast<std::size_t>(p)];
    if (covering == 0) continue;
    if (!runs.empty() && runs.back().last == p - 1) {
      runs.back().last = p;
    } else {
      runs.push_back({p, p});
    }
  }
  Check(merged == runs);
  Check(joined == (runs.size() < ranges.size()));
  for (const PageRange& r : merged) Check(ReadPageRange(FormatPageRange(r)) == r);
  return 0;
}
