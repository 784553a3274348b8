// Phonebook entries as comma-separated values: one record a line, fields quoted as RFC 4180 asks
// (a field holding a comma, a quote or a line break is put between quotes, its quotes doubled).
#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace cli {

// Appends `fields` to `out` as one record ending with a line feed.
void AppendCsvRecord(const std::vector<std::string>& fields, std::string& out);

// Reads records one at a time, so a file of any size is read in constant memory. Lines may end
// with LF, CR LF or CR; a UTF-8 byte-order mark at the start is skipped.
class CsvReader {
 public:
  explicit CsvReader(std::istream& in);

  enum class Result { kRecord, kEnd, kError };
  // The next record and the line it starts on; kError with `error` for a record that breaks the
  // quoting rules. An empty line gives a record of one empty field.
  Result Next(std::vector<std::string>& fields, std::size_t& line, std::string& error);

 private:
  int Get();
  int Peek();
  // Consumes the rest of a line ending whose first character `c` was just read.
  void EndLine(int c);

  std::streambuf* in_;
  std::size_t line_ = 1;
  bool started_ = false;
};

}  // namespace cli
