// N-up and booklet imposition of a DSC PostScript document: the settings each plug-in reads
// from its parameter maps, and the plain functions that impose a file into another.
#pragma once

#include <optional>
#include <string>

#include "host/imaging/dsc_pages.h"
#include "host/imaging/plugin_parameters.h"

namespace imaging {

struct NUpSettings {
  int pagesPerSheet = 1;
  std::optional<PageSize> sheet;  // from PaperWidthInches and PaperHeightInches
  long orientation = 0;           // 0 the document's, 1 portrait, 2 landscape
  bool outlines = false;
  double marginX = 12;
  double marginY = 12;
};

struct BookletSettings {
  long orientation = 0;
  bool outlines = false;
  double gutter = 0;
  double creep = 0;
  double marginX = 12;
  double marginY = 12;
  std::optional<PageSize> newSheet;  // FitToNewPaperSizeX and Y
  bool edgeToEdge = true;
  bool leftToRight = true;
};

// Read the settings; nullopt with `error` set when one is out of range.
std::optional<NUpSettings> ReadNUpSettings(const Parameters& layout, const Parameters& placement,
                                           std::string& error);
std::optional<BookletSettings> ReadBookletSettings(const Parameters& layout,
                                                   const Parameters& placement, std::string& error);

// The size the document's pages are placed as: %%DocumentMedia, else %%BoundingBox, else the
// set-up's first /PageSize, else `fallback`.
PageSize SourcePageSize(const DscIndex& index, PageSize fallback);

// Impose `input` into `output`; an empty result, or the one-line failure.
std::string ImposeNUp(const NUpSettings& settings, const std::string& input,
                      const std::string& output);
std::string ImposeBooklet(const BookletSettings& settings, const std::string& input,
                          const std::string& output);

}  // namespace imaging
