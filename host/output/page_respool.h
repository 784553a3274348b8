// Fitting the application's pages onto the driver's paper in PostScript, and reading the page
// orientation an application declared in its document header.
#pragma once

#include <optional>
#include <string>

namespace host::output {

// The matrix [a b c d e f] that maps the application's page (width x height points) onto the
// driver's paper: scaled to fit and centred, turned 90 degrees counter-clockwise when `rotate`.
struct PagePlacement {
  double a, b, c, d, e, f;
};
PagePlacement FitPageOnPaper(int appWidth, int appHeight, int paperWidth, int paperHeight,
                             bool rotate);

// The PostScript that places every page of the document with `placement` on paper of
// paperWidth x paperHeight points. It asks the page device for that paper and adds the
// placement to the page device's BeginPage procedure, so every page starts placed whatever the
// document saves and restores; it also wraps setpagedevice (the paper stays the driver's and a
// document's own BeginPage runs after the placement) and initmatrix, initgraphics and
// defaultmatrix (the document's idea of the default page includes the placement).
std::string RespoolPrologue(const PagePlacement& placement, int paperWidth, int paperHeight);

enum class PageOrientation { kUnknown, kPortrait, kLandscape };

// The %%Orientation: of the document header of `path` (the trailer's when the header defers to
// it with "(atend)"). Empty when the document declares none; `error` is set when the file cannot
// be read.
std::optional<PageOrientation> ReadDocumentOrientation(const std::string& path, std::string& error);

}  // namespace host::output
