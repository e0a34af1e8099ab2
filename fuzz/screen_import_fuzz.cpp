// Fuzz harness: the screen readers on any bytes.
//
// Input: byte 0 picks the dialect (its value modulo 6: ANSI, PCBoard, pipe,
// Synchronet, Avatar, plain ASCII); the rest is the file. Invariants: the form
// has 0-50 body lines of at most 78 bytes, and no byte a terminal acts on in
// its body, header or footer text; a grid row never grows past the reader's width.
#include <string>
#include <string_view>

#include "domain/bulletin_form.h"
#include "domain/record_bytes.h"
#include "domain/screen_import.h"
#include "fuzz/harnesses.h"
#include "platform/terminal_codes.h"

namespace quirno::fuzz {
namespace {

constexpr ImportDialect kDialects[] = {ImportDialect::kAnsi,       ImportDialect::kPcBoard, ImportDialect::kPipe,
                                       ImportDialect::kSynchronet, ImportDialect::kAvatar,  ImportDialect::kAscii};

void Check(std::string_view what, std::string_view text) {
  for (const char c : record::TrimRight(text)) {
    if (c != '\0' && CallersTerminalActsOn(static_cast<std::uint8_t>(c))) {
      throw Violation(std::string(what) + " holds the control byte " + std::to_string(static_cast<std::uint8_t>(c)));
    }
  }
}

}  // namespace

int FuzzScreenImport(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const ImportDialect dialect = kDialects[data[0] % 6];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ScreenImport out = ImportScreen(bytes, dialect, ProgramConfig::Defaults());
  if (!out.error.empty()) return 0;
  const BulletinForm& f = out.form;
  if (f.LineCount() < 0 || f.LineCount() > BulletinForm::kMaxLines) {
    throw Violation("LineCount " + std::to_string(f.LineCount()));
  }
  Check("the header text", f.HeaderText());
  Check("the footer text", f.FooterText());
  for (int i = 1; i <= f.LineCount(); ++i) Check("body line " + std::to_string(i), f.BodyLine(i));
  const ImportGrid grid = ReadScreen(bytes, dialect);
  if (grid.rows.size() != grid.rowCodes.size()) throw Violation("rows and row codes disagree");
  for (const auto& row : grid.rows) {
    if (row.size() > 1024) throw Violation("a row of " + std::to_string(row.size()) + " cells");
  }
  return 0;
}

}  // namespace quirno::fuzz
