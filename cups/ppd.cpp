// Writing the PPD from the description: one PPD option per PPD row of the option table, its
// choices the feature's options with their display texts, the page sizes with their dimensions
// from the media lookup, and the CUPS lines for the filter, finishings and the passcode.
#include "cups/ppd.h"

#include <cups/cups.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "cups/option_map.h"
#include "host/api/media_lookup.h"
#include "host/features/feature_store.h"

namespace cupsdriver {
namespace {

// The media family the media lookup is asked for each page size's dimensions in, keyed by the
// size's OTIFCommand keyword.
constexpr const char* kMediaFamily = "Morrow-Media";
// The MIME type that both cupsFilter2 lines convert to, the type the filter named by kFilterName
// takes in.
constexpr const char* kPrinterType = "application/vnd.tessaly-r4410";
// Unprintable margin on every side, in points: the engine does not print to the paper's edge.
constexpr double kMarginPoints = 12.0;
// The longest choice keyword ValidKeyword accepts; a longer or empty keyword makes CollectChoices
// fail.
constexpr std::size_t kMaxKeyword = 40;
// Translation cuts its result to this many bytes.
constexpr std::size_t kMaxTranslation = 80;

// A PPD choice: its keyword and its display text, already converted by Translation, written as
// "keyword/text".
struct Choice {
  std::string keyword;
  std::string text;
};

// One PPD option being built: the table row it comes from (a pointer into what OptionRows
// returns), its choices in feature order, and the keyword of its default choice.
struct PpdOption {
  const OptionRow* row;
  std::vector<Choice> choices;
  std::string defaultChoice;
};

// A display text as a PPD translation string: ISO Latin-1 (what the PPD declares), without the
// ':' that would end it, at most 80 bytes.
std::string Translation(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // ASCII passes through, except that ':' becomes a space, so "Tray 1: Top" turns into "Tray 1
    // Top".
    if (c < 0x80) {
      out += c == ':' ? ' ' : static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      // A two-byte sequence decodes to its code point, and only U+00A0 to U+00FF become their
      // single Latin-1 byte: "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9, while U+0080 to U+009F
      // become '?'.
      const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += code < 0x100 && code >= 0xA0 ? static_cast<char>(code) : '?';
    } else {
      // A character outside Latin-1: skip its continuation bytes.
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
      out += '?';
    }
  }
  // The cut counts converted bytes, so each Latin-1 character counts once, whatever its UTF-8
  // length was.
  if (out.size() > kMaxTranslation) out.resize(kMaxTranslation);
  return out;
}

// Formats a length in 1/2540 inch (hundredths of a millimetre) as points with at most two decimals
// and no trailing zeros: 21000 gives 595.2756, written "595.28", and 21590 gives "612".
std::string Points(double hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", hundredths * 72.0 / 2540.0);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  // Zeros are trimmed only back to the decimal point that "%.2f" writes, so "100.00" becomes
  // "100." and then "100", not "1".
  if (out.back() == '.') out.pop_back();
  return out;
}

// Converts points into Points' unit and back, for the same formatting: 12 becomes 423.33…, which
// is written "12".
std::string PointsText(double points) { return Points(points * 2540.0 / 72.0); }

// The named feature from the host's master list, or nullptr when no list is loaded or the list
// lacks it; the result is cast to host::StoredFeature without a check.
host::StoredFeature* Find(const char* name) {
  MasterFeatureList* features = GetMasterFeatureList();
  Feature* feature = features ? features->FindFeature(name) : nullptr;
  return static_cast<host::StoredFeature*>(feature);
}

// Reads one text property of a feature option into a string that starts out empty.
std::string OptionText(FeatureOption* option, const char* property) {
  std::string text;
  option->GetTextProperty(property, text);
  return text;
}

// The choice keyword of a feature option under the row's rule; empty when it has none.
std::string ChoiceKeyword(const OptionRow& row, FeatureOption* option) {
  // kOptionName takes the option's Name, and kKeyword its OTIFCommand. kPageSize turns the
  // OTIFCommand size keyword into its PPD name through PageSizeChoice. Every other rule yields no
  // choices.
  switch (row.rule) {
    case ValueRule::kOptionName: return OptionText(option, "Name");
    case ValueRule::kKeyword: return OptionText(option, "OTIFCommand");
    case ValueRule::kPageSize: return PageSizeChoice(OptionText(option, "OTIFCommand"));
    default: return {};
  }
}

// Stores the message and returns false, so each failure is reported in one return statement.
bool Fail(const std::string& text, std::string& error) {
  error = text;
  return false;
}

// A keyword of 1 to 40 printable ASCII characters other than space, ':' and '/', since in a choice
// line '/' starts the translation and ':' ends it.
bool ValidKeyword(const std::string& keyword) {
  if (keyword.empty() || keyword.size() > kMaxKeyword) return false;
  for (char c : keyword)
    if (c <= ' ' || c > '~' || c == ':' || c == '/') return false;
  return true;
}

// The choices of one PPD option and its default, from the feature.
bool CollectChoices(const OptionRow& row, PpdOption& option, std::string& error) {
  host::StoredFeature* feature = Find(row.feature);
  if (!feature || feature->kind() != host::ControlKind::List)
    return Fail(std::string("the description has no option list ") + row.feature, error);
  // The feature's default option, matched by pointer in add to pick the PPD's default choice.
  FeatureOption* current = feature->OptionAt(feature->defaultInt);
  // Keywords already used: when two feature options map to one keyword, the PPD fails instead of
  // getting a duplicate choice.
  std::set<std::string> seen;
  // Checks and records one choice; the first bad choice ends CollectChoices with error set.
  auto add = [&](const std::string& keyword, FeatureOption* featureOption) {
    if (!ValidKeyword(keyword) || !seen.insert(keyword).second)
      return Fail(
          std::string(row.option) + ": choice \"" + keyword + "\" is not a unique PPD keyword",
          error);
    option.choices.push_back({keyword, Translation(OptionText(featureOption, "DisplayText"))});
    if (featureOption == current) option.defaultChoice = keyword;
    return true;
  };
  // A listed row's choices are its value rows, in table order. Each keyword is the row's value,
  // and each text comes from the feature option that the value's first setting names.
  if (row.rule == ValueRule::kListed) {
    for (const ValueRow* value : ListedValues(row)) {
      // A listed choice stands for the option named by its first setting.
      const std::string setting = value->settings;
      const std::size_t equals = setting.find('=');
      const std::size_t end = setting.find(';');
      // For settings "Tray=Upper;Duplex=On" the name is "Upper": it runs from after the first '='
      // up to the first ';', or to the end of the text when there is no ';'.
      const std::string name =
          setting.substr(equals + 1, end == std::string::npos ? end : end - equals - 1);
      FeatureOption* featureOption = nullptr;
      // Scans every option, so when several options share the name, the last one wins.
      for (int i = 0; FeatureOption* candidate = feature->OptionAt(i); ++i)
        if (OptionText(candidate, "Name") == name) featureOption = candidate;
      if (!featureOption) return Fail(std::string(row.feature) + " has no option " + name, error);
      if (!add(value->value, featureOption)) return false;
    }
  } else {
    // Otherwise every feature option, in order, becomes a choice under the row's rule.
    for (int i = 0; FeatureOption* featureOption = feature->OptionAt(i); ++i) {
      const std::string keyword = ChoiceKeyword(row, featureOption);
      // An option with no PPD keyword (the custom size) is left to the driver's own window.
      if (keyword.empty() || OptionText(featureOption, "OTIFCommand") == "custom") continue;
      if (!add(keyword, featureOption)) return false;
    }
  }
  // When the feature's default got no choice (it was skipped or not listed), the first choice
  // becomes the default; an option with no choices keeps an empty default.
  if (option.defaultChoice.empty() && !option.choices.empty())
    option.defaultChoice = option.choices.front().keyword;
  return true;
}

// Writes one PickOne option whose choices carry no PostScript code. Its order is the
// OrderDependency, so options follow the order in which GeneratePpd writes them.
void WriteUi(std::string& out, const PpdOption& option, int order) {
  const char* name = option.row->option;
  out += std::string("*OpenUI *") + name + "/" + Translation(option.row->ppdText) + ": PickOne\n";
  out += "*OrderDependency: " + std::to_string(order) + " AnySetup *" + name + "\n";
  out += std::string("*Default") + name + ": " + option.defaultChoice + "\n";
  for (const Choice& choice : option.choices)
    out += std::string("*") + name + " " + choice.keyword + "/" + choice.text + ": \"\"\n";
  out += std::string("*CloseUI: *") + name + "\n";
}

// PageSize with PageRegion, ImageableArea and PaperDimension for each size.
bool WritePageSizes(std::string& out, const PpdOption& option, std::string& error) {
  // The lookup is owned here and released on return; a null lookup fails at the first size.
  std::unique_ptr<AbstractMediaLookup> lookup(createAbstractMediaLookup());
  host::StoredFeature* feature = Find(option.row->feature);
  struct Size {
    std::string keyword;
    std::string text;
    int width = 0;
    int length = 0;
  };
  std::vector<Size> sizes;
  // Uses the same keywords and skips as CollectChoices, so these sizes match the choices the
  // default was picked from.
  for (int i = 0; FeatureOption* featureOption = feature->OptionAt(i); ++i) {
    const std::string keyword = ChoiceKeyword(*option.row, featureOption);
    if (keyword.empty() || OptionText(featureOption, "OTIFCommand") == "custom") continue;
    Size size{keyword, Translation(OptionText(featureOption, "DisplayText"))};
    // Width and length are looked up by the size's OTIFCommand keyword, not its PPD name, and come
    // back in the unit Points converts.
    if (!lookup ||
        !lookup->DimensionsForSizeName(kMediaFamily, OptionText(featureOption, "OTIFCommand"),
                                       size.width, size.length))
      return Fail("the media table does not know " + OptionText(featureOption, "OTIFCommand"),
                  error);
    sizes.push_back(size);
  }
  // The PageSize default from CollectChoices also serves as the default for PageRegion,
  // ImageableArea and PaperDimension.
  const std::string& fallback = option.defaultChoice;
  // PageRegion repeats PageSize with the same choices and code; only PageSize shows the row's own
  // text.
  for (const char* ui : {"PageSize", "PageRegion"}) {
    out += std::string("*OpenUI *") + ui + "/" +
           (std::string(ui) == "PageSize" ? option.row->ppdText : "Page Region") + ": PickOne\n";
    // Both get order 10, ahead of the other options, whose orders start at 20.
    out += std::string("*OrderDependency: 10 AnySetup *") + ui + "\n";
    out += std::string("*Default") + ui + ": " + fallback + "\n";
    for (const Size& size : sizes)
      out += std::string("*") + ui + " " + size.keyword + "/" + size.text + ": \"<</PageSize[" +
             Points(size.width) + " " + Points(size.length) +
             "]/ImagingBBox null>>setpagedevice\"\n";
    out += std::string("*CloseUI: *") + ui + "\n";
  }
  out += "*DefaultImageableArea: " + fallback + "\n";
  // The imageable area is the sheet less kMarginPoints on each side: for 21000 by 29700 it is "12
  // 12 583.28 829.89".
  for (const Size& size : sizes)
    out += "*ImageableArea " + size.keyword + "/" + size.text + ": \"" + PointsText(kMarginPoints) +
           " " + PointsText(kMarginPoints) + " " +
           PointsText(size.width * 72.0 / 2540.0 - kMarginPoints) + " " +
           PointsText(size.length * 72.0 / 2540.0 - kMarginPoints) + "\"\n";
  out += "*DefaultPaperDimension: " + fallback + "\n";
  for (const Size& size : sizes)
    out += "*PaperDimension " + size.keyword + "/" + size.text + ": \"" + Points(size.width) + " " +
           Points(size.length) + "\"\n";
  return true;
}

// "*cupsIPPFinishings" for every finishing the printer does: the PPD choices that make it.
bool WriteFinishings(std::string& out, std::string& error) {
  // Each value row of the finishings option gives one line, with the row's value read as the IPP
  // finishings enum number.
  for (const ValueRow& value : ValueRows()) {
    if (std::string(value.option) != "finishings") continue;
    const int number = std::atoi(value.value);
    // The IPP keyword that CUPS has for that number, used as the line's text.
    const char* keyword = ippEnumString("finishings", number);
    std::string code;
    std::string settings = value.settings;
    // Walks the ';'-separated settings, so "A=x;B=y" becomes "*A x *B y", the PPD choices that
    // make this finishing.
    for (std::size_t start = 0; start < settings.size();) {
      std::size_t end = settings.find(';', start);
      if (end == std::string::npos) end = settings.size();
      const std::string setting = settings.substr(start, end - start);
      const std::size_t equals = setting.find('=');
      const OptionRow* row = FindOption(setting.substr(0, equals));
      // Every setting must name an option that has a PPD group, since the code may only hold PPD
      // choices.
      if (!row || !row->ppdGroup)
        return Fail("finishings " + std::string(value.value) + " sets " + setting +
                        ", which is no PPD option",
                    error);
      code += (code.empty() ? "*" : " *") + setting.substr(0, equals) + " " +
              setting.substr(equals + 1);
      // Stepping past the last setting ends the loop; empty settings write the line with empty
      // code.
      start = end + 1;
    }
    out += "*cupsIPPFinishings " + std::to_string(number) + "/" + keyword + ": \"" + code + "\"\n";
  }
  return true;
}

}  // namespace

// Collects every PPD row's choices before it clears out, so a failure there leaves out untouched.
// A failure in the finishings or page sizes leaves a partly written PPD.
bool GeneratePpd(const std::string& version, std::string& out, std::string& error) {
  if (!GetMasterFeatureList()) return Fail("no feature description is loaded", error);
  // The passcode's max-length sets the length of cupsJobPassword, so the PPD needs it; a limit of
  // 4 writes "1111".
  host::StoredFeature* passcode = Find("PassCode");
  if (!passcode || passcode->limits.maxLength == 0)
    return Fail("the description has no PassCode text with a max-length", error);

  std::vector<PpdOption> options;
  for (const OptionRow& row : OptionRows()) {
    // Rows without a PPD group are IPP attributes and get no PPD option.
    if (!row.ppdGroup) continue;
    PpdOption option{&row, {}, {}};
    if (!CollectChoices(row, option, error)) return false;
    options.push_back(std::move(option));
  }

  out.clear();
  out += "*PPD-Adobe: \"4.3\"\n";
  out += "*% The Tessaly R4410/R4420 for CUPS, made by tessaly cups ppd from the driver's\n";
  out += "*% feature description; the filter turns every choice into the device job.\n";
  out += "*FormatVersion: \"4.3\"\n";
  // version goes unescaped into the quoted values of FileVersion and NickName.
  out += "*FileVersion: \"" + version + "\"\n";
  out += "*LanguageVersion: English\n";
  out += "*LanguageEncoding: ISOLatin1\n";
  out += "*PCFileName: \"TR4410.PPD\"\n";
  out += "*Manufacturer: \"Tessaly\"\n";
  out += "*Product: \"(Tessaly R4410)\"\n";
  out += "*Product: \"(Tessaly R4420)\"\n";
  out += "*ModelName: \"Tessaly R4410/R4420\"\n";
  out += "*ShortNickName: \"Tessaly R4410/R4420\"\n";
  out += "*NickName: \"Tessaly R4410/R4420, tessaly " + version + "\"\n";
  out += "*PSVersion: \"(3010.000) 0\"\n";
  out += "*LanguageLevel: \"3\"\n";
  out += "*ColorDevice: True\n";
  out += "*DefaultColorSpace: CMYK\n";
  out += "*FileSystem: False\n";
  out += "*Throughput: \"60\"\n";
  out += "*LandscapeOrientation: Plus90\n";
  out += "*TTRasterizer: Type42\n";
  out += "*cupsVersion: 2.4\n";
  // The device makes the copies the ticket asks for.
  out += "*cupsManualCopies: False\n";
  // PostScript straight to the filter (after CUPS' pstops, cost 66), PDF too; the PDF line costs
  // more than that path, else CUPS 2.4 turns PostScript into PDF (gstopdf costs 0) first.
  out += std::string("*cupsFilter2: \"application/vnd.cups-postscript ") + kPrinterType + " 0 " +
         kFilterName + "\"\n";
  out += std::string("*cupsFilter2: \"application/pdf ") + kPrinterType + " 100 " + kFilterName +
         "\"\n";
  // Secure print: a passcode of up to max-length digits.
  out += "*cupsJobPassword: \"" + std::string(passcode->limits.maxLength, '1') + "\"\n";
  // Finishing lines come before the option groups; a finishing that sets no PPD option fails the
  // whole PPD.
  if (!WriteFinishings(out, error)) return false;

  // Options other than the page size get orders 20, 21 and so on, in group order and then in table
  // order.
  int order = 20;
  // Groups follow PpdGroups order. A group with no options writes nothing, and an option whose
  // group is not in PpdGroups is left out of the PPD.
  for (const PpdGroup& group : PpdGroups()) {
    bool open = false;
    for (const PpdOption& option : options) {
      if (std::string(option.row->ppdGroup) != group.keyword) continue;
      if (!open) out += std::string("*OpenGroup: ") + group.keyword + "/" + group.text + "\n";
      open = true;
      // The page-size row writes the PageSize, PageRegion, ImageableArea and PaperDimension lines
      // instead of a single option.
      if (option.row->rule == ValueRule::kPageSize) {
        if (!WritePageSizes(out, option, error)) return false;
      } else {
        WriteUi(out, option, order++);
      }
    }
    if (open) out += std::string("*CloseGroup: ") + group.keyword + "\n";
  }
  out += "*% End of the PPD\n";
  return true;
}

}  // namespace cupsdriver
