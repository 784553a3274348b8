// Printing a PDF end to end with `tessaly print`: pdftops turns it into the job's PostScript,
// which Ghostscript runs with every page; a PDF that cannot be converted, or a missing or hung
// pdftops, fails with one line and leaves no job.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/plugin_fixture.h"

namespace {

using testing_support::BuildPath;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kUel = "\x1b%-12345X";
const std::string kLanguageSwitch = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
const std::string kTrailer = kUel + "@PJL EOJ\n" + kUel + "\n";

// The PostScript between the PJL language switch and the trailer; empty when the job lacks them.
std::string PostScriptOf(const std::string& job) {
  const std::size_t language = job.find(kLanguageSwitch);
  if (language == std::string::npos || job.size() < kTrailer.size() ||
      job.compare(job.size() - kTrailer.size(), kTrailer.size(), kTrailer) != 0)
    return {};
  const std::size_t start = language + kLanguageSwitch.size();
  return job.substr(start, job.size() - kTrailer.size() - start);
}

class PdfPrintTest : public ::testing::Test {
 protected:
  // A PDF of `pages` numbered pages, made by Ghostscript from PostScript.
  std::string MakePdf(int pages, const std::string& name, const std::string& gsOptions = "") {
    WriteFile(dir_.File(name + ".ps"),
              "%!PS\n/Helvetica findfont 24 scalefont setfont\n1 1 " + std::to_string(pages) +
                  " { 72 700 moveto (Page ) show 3 string cvs show showpage } for\n");
    std::string output;
    EXPECT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite " + gsOptions +
                                " -sOutputFile=" + dir_.File(name) + " " + dir_.File(name + ".ps"),
                            &output))
        << output;
    return dir_.File(name);
  }

  // Runs `tessaly print` on `input` with `environment` before it; returns its exit status and
  // fills `output` with what it printed.
  int Print(const std::string& input, std::string& output, const std::string& environment = "") {
    unlink(Job().c_str());
    return RunCommand(environment + " " + BuildPath("tessaly") + " print --log " +
                          dir_.File("log") + " --queue " + dir_.File("q") + " --output " + Job() +
                          " " + input,
                      &output);
  }

  std::string Job() const { return dir_.File("job.prn"); }

  TempDir dir_;
};

TEST_F(PdfPrintTest, APdfPrintsAsDscPostScriptThatGhostscriptRunsWithEveryPage) {
  const std::string pdf = MakePdf(5, "five.pdf");
  std::string output;
  ASSERT_EQ(0, Print(pdf, output)) << output << ReadFile(dir_.File("log"));
  EXPECT_EQ("tessaly: job written to " + Job() + "\n", output);

  const std::string postScript = PostScriptOf(ReadFile(Job()));
  ASSERT_NE("", postScript) << "the job is not wrapped in PJL";
  EXPECT_EQ(0u, postScript.rfind("%!PS-Adobe-3.0\n", 0));
  EXPECT_NE(std::string::npos, postScript.find("%%Pages: 5\n"));
  EXPECT_NE(std::string::npos, postScript.find("\n%%Page: 5 5\n"));
  // The driver's page-device section found the converted document's set-up.
  EXPECT_LT(postScript.find("/PageSize [612 792]"), postScript.find("%%EndSetup"));

  WriteFile(dir_.File("body.ps"), postScript);
  ASSERT_EQ(0, RunCommand("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " +
                              dir_.File("body.ps") + " -c \"currentpagedevice /PageCount get ==\"",
                          &output))
      << output;
  EXPECT_EQ("5\n", output);
}

// A PDF with a page tree of no pages, written out with its cross-reference table.
std::string PdfWithoutPages() {
  const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [] /Count 0 >>"};
  std::string pdf = "%PDF-1.4\n";
  std::string table = "xref\n0 3\n0000000000 65535 f \n";
  for (int i = 0; i < 2; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    table += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t start = pdf.size();
  return pdf + table + "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
         "\n%%EOF\n";
}

TEST_F(PdfPrintTest, APdfThatCannotBeConvertedFailsWithOneLineAndNoJob) {
  const std::string whole = ReadFile(MakePdf(2, "two.pdf"));
  WriteFile(dir_.File("broken.pdf"), whole.substr(0, 400));
  MakePdf(2, "encrypted.pdf", "-sOwnerPassword=x -sUserPassword=y");
  WriteFile(dir_.File("no-pages.pdf"), PdfWithoutPages());
  WriteFile(dir_.File("hang"), "#!/bin/sh\nexec sleep 30\n");
  chmod(dir_.File("hang").c_str(), 0700);

  struct Case {
    std::string input;
    std::string environment;
    std::string message;
  };
  const Case cases[] = {
      {"broken.pdf", "", "the PDF is damaged (Syntax Error: Couldn't read xref table)"},
      {"encrypted.pdf", "", "the PDF is encrypted and opens only with its password"},
      {"no-pages.pdf", "", "the PDF has no pages"},
      {"two.pdf", "TESSALY_PDFTOPS=" + dir_.File("none/pdftops"),
       "pdftops is not installed (Debian package poppler-utils)"},
      {"two.pdf", "TESSALY_PDFTOPS=" + dir_.File("hang") + " TESSALY_PDFTOPS_TIMEOUT=1",
       "pdftops did not finish within 1 second and was stopped"},
  };
  const std::string plugin = BuildPath("lib/tessaly/v5lib/libPDF2PSPlugin.so");
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(1, Print(dir_.File(c.input), output, c.environment)) << c.input;
    EXPECT_EQ("tessaly: Imaging plug-in " + plugin + " failed: " + c.message + "\n", output)
        << c.input << " " << c.environment;
    EXPECT_NE(0, access(Job().c_str(), F_OK)) << c.input << " left a job file";
  }
}

}  // namespace
