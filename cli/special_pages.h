// Inserts and exception pages given on the command line (--insert, --exception), added to the
// special pages list through the plug-in's own insert and exception dialogs.
#pragma once

#include <string>
#include <vector>

namespace cli {

// "--insert AFTER[:COUNT[:PAPER]]": AFTER is the page list the insert dialog takes ("2", "3,5-7")
// or "before" for a sheet before page 1; COUNT the sheets at each place (default 1); PAPER the
// insert paper as names of its size, type and colour options joined by "+" ("iso-a4+blue").
// "--exception RANGES[:PAPER[:SIDES]]": RANGES the page ranges the exception dialog takes
// ("3-5,9"), PAPER as above, SIDES one of the exception sides options ("one-sided").
// Each goes through its dialog's OK as the window would; a text the dialog refuses is refused
// with the dialog's own message. False with one line in `error` then.
bool AddSpecialPages(const std::vector<std::string>& inserts,
                     const std::vector<std::string>& exceptions, std::string& error);

}  // namespace cli
