// Reading and writing comma-separated values for the phonebook's import and export.
#include "cli/phonebook_csv.h"

namespace cli {
namespace {

// The value Get and Peek return at the end of input; a stream without a buffer also reads as this,
// so it behaves like an empty file.
constexpr int kEnd = std::char_traits<char>::eof();

// Only a comma, a quote, a CR or an LF forces quotes; blanks at either end of a field are written
// as they stand.
bool NeedsQuotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

void AppendCsvRecord(const std::vector<std::string>& fields, std::string& out) {
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) out += ',';
    first = false;
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      // Each quote is doubled, so the field say "hi" is written as "say ""hi""" between its outer
      // quotes.
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

// Reads straight from the stream buffer, so the istream's state flags are never checked or set.
CsvReader::CsvReader(std::istream& in) : in_(in.rdbuf()) {}

int CsvReader::Get() { return in_ ? in_->sbumpc() : kEnd; }
int CsvReader::Peek() { return in_ ? in_->sgetc() : kEnd; }

void CsvReader::EndLine(int c) {
  // A CR followed by an LF is one line end; a lone CR is a line end of its own.
  if (c == '\r' && Peek() == '\n') Get();
  ++line_;
}

CsvReader::Result CsvReader::Next(std::vector<std::string>& fields, std::size_t& line,
                                  std::string& error) {
  if (!started_) {
    started_ = true;
    // A byte-order mark some spreadsheets write before UTF-8 text.
    if (Peek() == 0xEF) {
      Get();
      // sbumpc returns a byte as a non-negative int, so the comparisons hold whatever the sign of
      // char; a leading 0xEF must be followed by the rest of the mark.
      if (Get() != 0xBB || Get() != 0xBF) {
        line = line_;
        error = "the file starts with bytes that are neither text nor a UTF-8 byte-order mark";
        return Result::kError;
      }
    }
  }
  fields.clear();
  line = line_;
  // Input that is empty, or that ends right after a line break, gives kEnd and not an extra empty
  // record.
  if (Peek() == kEnd) return Result::kEnd;

  std::string field;
  for (;;) {
    int c = Get();
    if (c == '"') {
      // A quoted field: everything up to the lone closing quote, line breaks included.
      for (;;) {
        c = Get();
        if (c == kEnd) {
          error = "a quoted field is not closed";
          return Result::kError;
        }
        if (c == '"') {
          // A doubled quote stands for one: the second quote is consumed here and the first is
          // appended below.
          if (Peek() != '"') break;
          Get();
        } else if (c == '\n' || (c == '\r' && Peek() != '\n')) {
          ++line_;  // a line break kept in the field, CR LF counted once
        }
        field += static_cast<char>(c);
      }
      c = Get();
      if (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        error = "a closing quote is followed by text instead of a comma or the line's end";
        return Result::kError;
      }
    } else {
      while (c != ',' && c != '\r' && c != '\n' && c != kEnd) {
        if (c == '"') {
          error = "a quote inside a field that does not start with one";
          return Result::kError;
        }
        field += static_cast<char>(c);
        c = Get();
      }
    }
    fields.push_back(std::move(field));
    field.clear();
    // After a comma the loop reads another field, so "a,\n" gives the fields "a" and "".
    if (c == ',') continue;
    // At the end of the file there is no line break to consume, and the next call returns kEnd.
    if (c != kEnd) EndLine(c);
    return Result::kRecord;
  }
}

}  // namespace cli
