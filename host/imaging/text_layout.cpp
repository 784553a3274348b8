// The text converter's line and page layout.
#include "host/imaging/text_layout.h"

#include <utility>

namespace imaging::text {
namespace {

constexpr unsigned char kTabItem = 0;

bool IsBlank(unsigned char code) { return code == ' ' || code == 0xA0 || code == kTabItem; }

}  // namespace

TextLayout::TextLayout(const LayoutRules& rules, PageSink& sink)
    : rules_(rules), sink_(sink), tabWidth_(kTabColumns * GlyphWidth(rules.font, '0')) {
  if (rules_.linesPerPage < 1) rules_.linesPerPage = 1;
}

void TextLayout::Add(std::u32string_view characters) {
  for (char32_t character : characters) AddCharacter(character);
}

void TextLayout::AddCharacter(char32_t character) {
  // CR LF is one line end: the LF right after a CR has already been handled.
  const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, false);
  switch (character) {
    case U'\r':
      afterCarriageReturn_ = true;
      EndLine();
      return;
    case U'\n':
      if (!afterCarriageReturn) EndLine();
      return;
    case U'\t': AddTab(); return;
    case U'\f': FormFeed(); return;
    default: break;
  }
  if (IsCombiningMark(character)) {
    AddCombiningMark(character);
    return;
  }
  const std::optional<unsigned char> code = EncodeCharacter(character);
  if (!code) ++replaced_;
  AddGlyph(code.value_or(kReplacementCode));
}

// Text in decomposed form: the mark joins the letter before it when the fonts have the
// precomposed letter.
void TextLayout::AddCombiningMark(char32_t mark) {
  if (!items_.empty() && items_.back().code != kTabItem) {
    const Item base = items_.back();
    if (const std::optional<char32_t> composed =
            Compose(WindowsWesternCharacter(base.code), mark)) {
      if (const std::optional<unsigned char> code = EncodeCharacter(*composed)) {
        items_.pop_back();
        x_ = base.x;
        AddGlyph(*code);
        return;
      }
    }
  }
  ++replaced_;
  AddGlyph(kReplacementCode);
}

void TextLayout::AddGlyph(unsigned char code) {
  const long width = GlyphWidth(rules_.font, code);
  if (!items_.empty() && x_ + width > rules_.lineWidth) Wrap();
  items_.push_back({code, x_, width});
  x_ += width;
}

void TextLayout::AddTab() {
  const long stop = tabWidth_ > 0 ? (x_ / tabWidth_ + 1) * tabWidth_ : x_;
  if (stop > rules_.lineWidth) {
    // A tab past the edge breaks the line; the next line starts at the margin.
    EndLine();
    return;
  }
  items_.push_back({kTabItem, x_, stop - x_});
  x_ = stop;
}

// Ends the line before the glyph that does not fit: after its last blank that follows some
// printed text, else right here. What follows the break starts the next line.
void TextLayout::Wrap() {
  std::size_t breakAfter = items_.size();
  bool inkBefore = false;
  std::size_t lastBreak = items_.size();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (IsBlank(items_[i].code)) {
      if (inkBefore) lastBreak = i;
    } else {
      inkBefore = true;
    }
  }
  if (lastBreak < items_.size()) breakAfter = lastBreak + 1;
  std::vector<Item> carried(items_.begin() + static_cast<std::ptrdiff_t>(breakAfter), items_.end());
  items_.resize(breakAfter);
  EndLine();
  for (const Item& item : carried) {
    if (item.code == kTabItem) {
      AddTab();
    } else {
      AddGlyph(item.code);
    }
  }
}

void TextLayout::EndLine() {
  EmitLine(items_);
  items_.clear();
  x_ = 0;
}

void TextLayout::EmitLine(const std::vector<Item>& items) {
  runs_.clear();
  bool ink = false;
  bool afterTab = true;
  for (const Item& item : items) {
    if (item.code == kTabItem) {
      afterTab = true;
      continue;
    }
    ink = ink || !IsBlank(item.code);
    if (afterTab) runs_.push_back({item.x, {}});
    runs_.back().bytes.push_back(static_cast<char>(item.code));
    afterTab = false;
  }
  // Blank lines wait until something prints below them.
  if (!ink) {
    ++pendingBlankLines_;
    return;
  }
  for (; pendingBlankLines_ > 0; --pendingBlankLines_) NextLine();
  sink_.Line(NextLine(), runs_);
}

// The page line the next line goes on, starting a page when needed.
int TextLayout::NextLine() {
  if (pageOpen_ && line_ == rules_.linesPerPage) EndPage();
  if (!pageOpen_) BeginPage();
  return line_++;
}

void TextLayout::FormFeed() {
  if (!items_.empty()) EndLine();
  pendingBlankLines_ = 0;
  if (!pageOpen_) BeginPage();
  EndPage();
}

void TextLayout::BeginPage() {
  ++pages_;
  pageOpen_ = true;
  line_ = 0;
  sink_.BeginPage();
}

void TextLayout::EndPage() {
  pageOpen_ = false;
  sink_.EndPage();
}

void TextLayout::Finish() {
  if (!items_.empty()) EndLine();
  afterCarriageReturn_ = false;
  pendingBlankLines_ = 0;
  if (!pageOpen_ && pages_ == 0) BeginPage();
  if (pageOpen_) EndPage();
}

}  // namespace imaging::text
