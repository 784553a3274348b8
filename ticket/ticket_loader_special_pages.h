// The ticket loader's handlers for covers, inserts and exception pages.
#pragma once

namespace plugin::loader {

// Keeps the insert and exception features' values as they are before the walk, so that each
// record loaded starts from them.
void PrepareSpecialPages();
void LoadCovers();
void LoadInserts();
void LoadExceptions();

}  // namespace plugin::loader
