// Checks of a device job that CUPS' filter made: its ticket validates against the DTD with
// xmllint and its PostScript runs in Ghostscript.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/plugin_fixture.h"

namespace cups_checks {

struct CheckedJob {
  std::string ticket;      // the ticket's XML
  std::string postScript;  // what follows the language switch
};

// Splits `job`, validates the ticket and runs the PostScript, with `dir` for the files.
inline CheckedJob CheckDeviceJob(const std::string& job, const std::string& dir,
                                 const std::string& what) {
  CheckedJob checked;
  const std::string languageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
  const std::size_t language = job.find(languageSwitch);
  EXPECT_NE(std::string::npos, language) << what << ": no language switch";
  if (language == std::string::npos) return checked;
  std::istringstream lines(job.substr(0, language));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("@PJL PTKT ", 0) == 0) checked.ticket += line.substr(10) + "\n";
  checked.postScript = job.substr(language + languageSwitch.size());

  std::string output;
  testing_support::WriteFile(dir + "/ticket.xml", checked.ticket);
  EXPECT_EQ(0, testing_support::RunCommand("xmllint --noout --dtdvalid " +
                                               testing_support::DataPath("otif-v02076.dtd") + " " +
                                               dir + "/ticket.xml",
                                           &output))
      << what << "\n"
      << output << checked.ticket;
  testing_support::WriteFile(dir + "/body.ps", checked.postScript);
  EXPECT_EQ(0,
            testing_support::RunCommand(
                "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + dir + "/body.ps", &output))
      << what << "\n"
      << output;
  return checked;
}

// The attribute's value in the ticket (the first of that name), or "" when it has none.
inline std::string AttributeValue(const std::string& ticket, const std::string& name) {
  const std::size_t at = ticket.find("name=\"" + name + "\"");
  if (at == std::string::npos) return {};
  const std::size_t start = ticket.find('>', at);
  const std::size_t end = ticket.find("</attribute>", start);
  if (start == std::string::npos || end == std::string::npos) return {};
  return ticket.substr(start + 1, end - start - 1);
}

}  // namespace cups_checks
