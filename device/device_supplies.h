// Toner and trays as the device reports them: the level pictures, the status texts of the main
// window and the consumables list of the status window.
#pragma once

#include <optional>
#include <string>

class BiDiDataBuffer;

namespace plugin {

// A device level read the way atoi reads it: leading blanks and a sign, then digits up to the
// first other character; no digits give 0.
long DeviceLevelNumber(const std::string& level);

// The picture of a level, 0 (no level) to 6 (full).
int LevelStatus(const std::optional<std::string>& level);

// The status words of tray `index` ("OK", "Error", a percentage, ...) appended to `text`.
void AppendTrayStatusText(const BiDiDataBuffer& buffer, int index, std::string& text);
// One line of the toner text for housing `index`.
void AppendColorantLine(const BiDiDataBuffer& buffer, int index, std::string& text);
// One line of the tray text for tray `index`: name, media and status.
void AppendTrayLine(const BiDiDataBuffer& buffer, int index, std::string& text);

// The toner and tray level pictures and the "TonerStatus" and "TrayStatus" texts.
void UpdateTonerAndTrayStatus(const BiDiDataBuffer& buffer);

// "BiDiConsumableDataGroup": the trays, then the toners.
void LoadConsumableList(const BiDiDataBuffer& buffer);

}  // namespace plugin
