// The subcommands: CLI11 parses the options; each subcommand is a thin loop
// over its files through the same modules the program uses.
//
// A subcommand is a class with Add (declare it and its options on the app)
// and Run (do the work, return the exit status); RunCommandLine runs the one
// that was given. Forms named on the command line are found by OpenForm, as
// Write Bulletin and the File menu find them.
#include "core/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "domain/body_look.h"
#include "domain/bulletin_import.h"
#include "domain/bulletin_writer.h"
#include "domain/callers_view.h"
#include "domain/export/ansi_art.h"
#include "domain/export/export.h"
#include "domain/export/terminal_text.h"
#include "domain/form_files.h"
#include "domain/record_bytes.h"
#include "domain/screen_import.h"
#include "output/preview.h"
#include "platform/codepage.h"
#include "platform/own_temp_files.h"
#include "platform/text.h"

#ifndef QUIRNO_VERSION
#define QUIRNO_VERSION "unknown"
#endif

namespace quirno {
namespace {

// A name, path or message from outside as a message may show it: no control
// character reaches the terminal (nor the zero bytes of a never-assigned field).
std::string Shown(std::string_view s) { return codepage::TerminalSafe(text::TrimBlanksAndZeros(s)); }

// A name or path stored in a form (code page 437), in the terminal's UTF-8.
std::string ShownStored(std::string_view s) { return codepage::StoredForTerminal(text::TrimBlanksAndZeros(s)); }

constexpr std::string_view kMoreHelp = "Run 'quirno --help' for more.\n";

// What a running subcommand works with.
struct Context {
  FileSystem& fs;
  std::ostream& out;
  std::ostream& err;
  const CommandLineSurroundings& surroundings;
  int status = kExitOk;
  std::optional<ConfigurationRead> config{};  // read once, when the first form needs it

  // A file that could not be read or written: one line, naming the file first.
  void Fail(std::string_view file, std::string_view reason) {
    Note(file, reason);
    status = kExitFileFailed;
  }
  // Something the user should know about a file that was done all the same.
  void Note(std::string_view file, std::string_view reason) {
    err << "quirno: " << Shown(file) << ": " << Shown(reason) << '\n';
  }
  // A file system error names its file; keep it from naming it twice.
  void FailWith(std::string_view file, const std::string& error) {
    const std::string named = text::Upper(error), shortName = text::Upper(file.substr(file.find_last_of("\\/:") + 1));
    if (named.starts_with(text::Upper(file) + ":") || named.starts_with(shortName + " IS BEING WRITTEN")) {
      err << "quirno: " << Shown(error) << '\n';
      status = kExitFileFailed;
    } else {
      Fail(file, error);
    }
  }
  // A line that says it all, the file named in it.
  void FailLine(const std::string& line) {
    err << "quirno: " << line << '\n';
    status = kExitFileFailed;
  }
  int UsageError(const std::string& message) {
    err << "quirno: " << Shown(message) << '\n' << kMoreHelp;
    return kExitUsage;
  }
  // Quirno.Cfg's settings (the built-in ones without it), or nothing (the
  // reason reported against the form that needed them).
  const ProgramConfig* Configuration(std::string_view file, std::string_view purpose) {
    if (!config) config = ReadConfiguration(fs);
    if (config->result) return &config->config;
    Fail(file, std::string(purpose) + " cannot be read: " + config->result.error);
    return nullptr;
  }
};

// The form that a NAME or NAME.FRM argument names in the current directory,
// or nothing (the reason reported).
std::optional<BulletinForm> OpenForm(Context& c, std::string_view argument, std::string& file) {
  file = FormFileNameOf(argument);
  if (!IsUsableFormFileName(file)) {
    c.Fail(file, "not the name of a form file in the current directory");
    return std::nullopt;
  }
  FormFileRead read = ReadFormFile(c.fs, file);
  if (!read.result) {
    c.FailWith(file, read.result.error);
    return std::nullopt;
  }
  return read.form;
}

// The lines of a written bulletin that callers see wrap, one notice each; the
// file stays written and the exit status as it is.
void NoteWideLines(Context& c, const std::string& file, const BulletinForm& form) {
  if (!c.config) c.config = ReadConfiguration(c.fs);
  if (!c.config->result) return;  // no sample values to measure with; a command that needs them says why
  for (const WideLine& w : WideLines(form, c.config->config)) c.Note(file, WideLineNotice(w));
}

// What a form made elsewhere holds that callers' terminals act on, and what is written instead.
void NoteControlCodes(Context& c, const std::string& file, const BulletinForm& form) {
  for (const std::string& n : ControlCodeNotices(form)) c.Note(file, n);
}

// Write Bulletin's tests of where a form's bulletin goes: a bulletin name and
// an existing bulletin directory, or the reason reported.
bool HasBulletinDirectory(Context& c, const std::string& file, const BulletinForm& form) {
  if (!form.IsOpen() || Shown(form.BulletinName()).empty()) {
    c.Fail(file, "the form has no bulletin name; give it one with EDIT - FILE INFO");
    return false;
  }
  const std::string_view path = record::TrimRight(form.BulletinPath());
  if (text::TrimBlanksAndZeros(path).empty()) {
    c.FailLine(Shown(file) + " has no bulletin path: set it in File Info");
    return false;
  }
  if (!BulletinDirectoryExists(c.fs, path)) {
    c.Fail(file, "Directory " + ShownStored(path) +
                     " does not exist! Please select: EDIT - FILE INFO and change the BULLETIN PATH.");
    return false;
  }
  return true;
}

class WriteCommand {
 public:
  void Add(CLI::App& app) {
    sub_ = app.add_subcommand("write", "Write each form's display file, as Write Bulletin does");
    sub_->add_option("NAME", names_, "A form here: NAME or NAME.FRM, in any case")->required()->type_name("");
  }
  CLI::App* Sub() const { return sub_; }

  int Run(Context& c) {
    for (const std::string& name : names_) {
      std::string file;
      const auto form = OpenForm(c, name, file);
      if (form) Write(c, file, *form);
    }
    return c.status;
  }

 private:
  static void Write(Context& c, const std::string& file, const BulletinForm& form) {
    if (!HasBulletinDirectory(c, file, form)) return;
    const FsResult r = WriteBulletin(c.fs, form, form.BulletinPath(), form.BulletinName());
    if (!r) {
      c.Fail(file, "the bulletin could not be written: " + r.error);
      return;
    }
    NoteControlCodes(c, file, form);
    NoteWideLines(c, file, form);
  }

  CLI::App* sub_ = nullptr;
  std::vector<std::string> names_;
};

class ExportCommand {
 public:
  void Add(CLI::App& app) {
    sub_ = app.add_subcommand("export", "Export each form's bulletin for other boards, the web or as a picture");
    std::string names, described;
    for (const ExportFormatRow& row : ExportFormats()) {
      names += std::string(row.commandName) + ", ";
      described += std::string(row.commandName) + " " + Unbracketed(row.menuLabel) + ", ";
    }
    names.resize(names.size() - 2);  // "ans, pcb, ... png"
    sub_->add_option("--format", formatName_, described + "all every one of them")
        ->required()
        ->type_name("FORMAT")
        ->check(CLI::Validator(
            [names](const std::string& s) {
              return IsAll(s) || ExportFormatNamed(s) ? std::string() : names + " or all, not " + Shown(s);
            },
            ""));
    sub_->add_option("--output", output_, "Write this file instead (one NAME only); - is standard output")
        ->type_name("FILE");
    sub_->add_option("NAME", names_, "A form here: NAME or NAME.FRM, in any case")->required()->type_name("");
  }
  CLI::App* Sub() const { return sub_; }

  int Run(Context& c) {
    const bool toOutput = sub_->count("--output") > 0;
    if (toOutput && names_.size() != 1) return c.UsageError("--output names the file of one NAME only");
    if (toOutput && output_.empty()) return c.UsageError("--output needs a file name, or - for standard output");
    std::vector<ExportFormat> formats;
    if (IsAll(formatName_)) {
      if (toOutput) return c.UsageError("--format all writes a file per format: not with --output");
      for (const ExportFormatRow& row : ExportFormats()) formats.push_back(row.format);
    } else {
      formats.push_back(*ExportFormatNamed(formatName_));
    }
    // As gzip does: a terminal garbled by binary bytes helps nobody.
    if (toOutput && output_ == "-" && formats.front() == ExportFormat::kPicture && c.surroundings.outIsTerminal) {
      c.err << "quirno: will not write a picture to a terminal; use --output FILE or a pipe\n";
      return kExitFileFailed;
    }
    for (const std::string& name : names_) {
      std::string file;
      const auto form = OpenForm(c, name, file);
      if (!form) continue;
      // What the form itself asks of every file is said once, however many formats are written.
      bool exported = false;
      for (const ExportFormat format : formats) exported = Export(c, format, file, *form, toOutput) || exported;
      if (exported) {
        NoteControlCodes(c, file, *form);
        NoteWideLines(c, file, *form);
      }
    }
    return c.status;
  }

 private:
  static bool IsAll(std::string_view s) { return text::SameIgnoringCase(s, "ALL"); }

  // "(A)NSI art" as "ANSI art".
  static std::string Unbracketed(std::string_view label) {
    std::string s;
    for (const char ch : label) {
      if (ch != '(' && ch != ')') s += ch;
    }
    return s;
  }

  // True when the file was written.
  bool Export(Context& c, ExportFormat format, const std::string& file, const BulletinForm& form, bool toOutput) {
    if (!toOutput && !HasBulletinDirectory(c, file, form)) return false;
    const ProgramConfig* config = c.Configuration(file, "the sample values");
    if (!config) return false;
    const Exported e = ExportBulletin(format, form, *config, c.surroundings.today);
    const FsResult r = e.ok() ? Deliver(c, format, form, e.bytes, toOutput) : FsResult::Fail(e.error);
    if (!r) {
      c.Fail(file, "the bulletin could not be exported: " + r.error);
      return false;
    }
    // Named as the format's file, whatever --output says: the codes are the format's.
    std::string name = ShownStored(form.BulletinName());
    if (name.empty()) name = file.substr(0, file.rfind('.'));
    for (const std::string& line : ExportNotices(name + std::string(ExportExtension(format)), format, e)) {
      c.err << "quirno: " << Shown(line) << '\n';
    }
    return true;
  }

  // Into the bulletin's directory as the Edit menu writes it, to standard
  // output, or into the file named; a file whole or not at all.
  FsResult Deliver(Context& c, ExportFormat format, const BulletinForm& form, std::string_view bytes, bool toOutput) {
    if (!toOutput)
      return WriteBulletinFile(c.fs, form.BulletinPath(), form.BulletinName(), ExportExtension(format), bytes);
    if (output_ != "-") return c.fs.WriteHostFile(output_, bytes);  // a path typed at the shell
    c.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return FsResult::Ok();
  }

  CLI::App* sub_ = nullptr;
  std::string formatName_;
  std::string output_;
  std::vector<std::string> names_;
};

class ShowCommand {
 public:
  void Add(CLI::App& app) {
    sub_ = app.add_subcommand("show", "Print a form's bulletin as the caller sees it, in the terminal's colours");
    sub_->add_option("--color", color_, "auto (colours on a terminal only), always or never")
        ->type_name("WHEN")
        ->check(CLI::Validator(
            [](const std::string& s) {
              return s == "auto" || s == "always" || s == "never" ? std::string()
                                                                  : "auto, always or never, not " + Shown(s);
            },
            ""));
    // The speeds View Bulletin steps through, and no others.
    std::string speeds;
    for (const int bps : kCallerSpeeds) {
      if (bps == 0) continue;
      if (!speeds.empty()) speeds += bps == kCallerSpeeds[std::size(kCallerSpeeds) - 1] ? " or " : ", ";
      speeds += std::to_string(bps);
    }
    sub_->add_option("--baud", baud_, "Print at a caller's speed: " + speeds + " bits per second (10 a byte)")
        ->type_name("BPS")
        ->check(CLI::Validator(
            [speeds](const std::string& s) {
              for (const int bps : kCallerSpeeds) {
                if (bps != 0 && s == std::to_string(bps)) return std::string();
              }
              return speeds + ", not " + Shown(s);
            },
            ""));
    sub_->add_option("NAME", name_, "A form here: NAME or NAME.FRM, in any case")->required()->type_name("");
  }
  CLI::App* Sub() const { return sub_; }

  int Run(Context& c) {
    std::string file;
    const auto form = OpenForm(c, name_, file);
    if (!form) return c.status;
    const ProgramConfig* config = c.Configuration(file, "the sample values");
    if (!config) return c.status;
    NoteControlCodes(c, file, *form);
    const bool colored = color_ == "always" || (color_ == "auto" && c.surroundings.outIsTerminal);
    const bool exact = c.surroundings.colorTerm == "truecolor" || c.surroundings.colorTerm == "24bit";
    const TerminalColors colors = !colored ? TerminalColors::kNone
                                  : exact  ? TerminalColors::kTrueColor
                                           : TerminalColors::kSixteen;
    const CallersView view = ComputeCallersView(BulletinText(*form), *config);
    const std::string text = TerminalText(view, colors);
    if (baud_ == 0) {
      c.out << text;
    } else {
      Paced(c, view, text);
    }
    return c.status;
  }

 private:
  // Each row once the bytes that draw it would have reached a caller's
  // terminal: the row's bytes of the caller's stream (the .ANS encoding,
  // colours and all), 10 bits a byte, waited out in whole milliseconds.
  // Whatever this terminal needs to show them plays no part.
  void Paced(Context& c, const CallersView& view, std::string_view text) {
    const std::vector<int> rowBytes = AnsiArtRowBytes(view);
    long long bytes = 0, waited = 0;
    std::size_t at = 0;
    for (int row = 0; row < view.rows && at < text.size(); ++row) {
      bytes += rowBytes[static_cast<std::size_t>(row)];
      const long long due = bytes * 10 * 1000 / baud_;
      if (due > waited && c.surroundings.sleep) {
        c.out.flush();
        c.surroundings.sleep(static_cast<int>(due - waited));
      }
      waited = std::max(waited, due);
      std::size_t end = text.find('\n', at);
      end = end == std::string_view::npos ? text.size() : end + 1;
      c.out << text.substr(at, end - at);
      at = end;
    }
    c.out << text.substr(at);
    c.out.flush();
  }

  CLI::App* sub_ = nullptr;
  long long baud_ = 0;
  std::string color_ = "auto";
  std::string name_;
};

class ImportCommand {
 public:
  void Add(CLI::App& app) {
    sub_ = app.add_subcommand("import", "Make a form NAME.FRM here of each file");
    sub_->add_option("FILE", files_, "A display file, or text that becomes the body")->required()->type_name("");
    sub_->add_option("--name", name_, "The bulletin's name (one FILE only)")->type_name("NAME");
    sub_->add_flag("--force", force_, "Overwrite an existing NAME.FRM");
    sub_->add_option("--from", fromName_, "Read FILE as ans, pcb, pip, msg, avt, asc, bbs or text")
        ->type_name("DIALECT")
        ->check([](const std::string& v) {
          return ImportDialectNamed(v) ? std::string() : "ans, pcb, pip, msg, avt, asc, bbs or text, not " + Shown(v);
        });
  }
  CLI::App* Sub() const { return sub_; }

  int Run(Context& c) {
    const bool named = sub_->count("--name") > 0;
    if (named && files_.size() != 1) return c.UsageError("--name names the form of one FILE only");
    if (named && !IsValidBulletinName(name_)) {
      return c.UsageError("--name " + Shown(name_) + ": a bulletin name is 1 to 8 of A-Z 0-9 _^$~!#%&-{}[]@'`");
    }
    if (!fromName_.empty()) from_ = ImportDialectNamed(fromName_);
    for (const std::string& file : files_) {
      Import(c, file, named ? text::Upper(text::StripBlanks(name_)) : DefaultBulletinName(file));
    }
    // A file that could not be done weighs more than one done with losses.
    return c.status == kExitOk && lost_ ? kExitLost : c.status;
  }

 private:
  void Import(Context& c, const std::string& file, const std::string& name) {
    if (name.empty()) {
      c.Fail(file, "no bulletin name can be made of this file name; give one with --name");
      return;
    }
    const std::string path = DirectoryOf(file);
    if (path.size() > BulletinForm::kPathWidth) {
      c.Fail(file, "its directory is longer than the " + std::to_string(BulletinForm::kPathWidth) +
                       " characters a bulletin path holds");
      return;
    }
    const std::string target = name + std::string(kFormExtension);
    // A search of the listing the settle read, not a read of its own.
    if (!force_ && !c.fs.ListNames(target).empty()) {
      c.Fail(target, "already exists (--force overwrites it)");
      return;
    }
    std::string bytes;
    if (const FsResult r = ReadWholeFile(c.fs, file, kMaxImportBytes, bytes); !r) {
      c.FailWith(file, r.error);
      return;
    }

    const ImportDialect dialect = from_ ? *from_ : DetectDialect(file, bytes);
    const ProgramConfig* config = c.Configuration(file, "the default style");
    if (!config) return;
    const ScreenImport imported = ImportScreen(bytes, dialect, *config);
    if (!imported.error.empty()) {
      c.Fail(file, imported.error);
      return;
    }
    BulletinForm form = imported.form;
    for (const std::string& note : imported.notes) c.Note(file, note);
    for (const std::string& loss : imported.losses) c.Note(file, loss);
    if (!imported.losses.empty()) lost_ = true;
    form.SetBulletinName(name);
    form.SetBulletinPath(path);
    form.SetBulletinDescription(std::string(text::TrimBlanksAndZeros(imported.form.BulletinDescription())));
    if (const FsResult r = c.fs.WriteRecord(target, form.Bytes()); !r) {
      c.FailWith(target, r.error);
      return;
    }
  }

  CLI::App* sub_ = nullptr;
  std::vector<std::string> files_;
  std::string name_;
  bool force_ = false;
  std::string fromName_;
  std::optional<ImportDialect> from_;
  bool lost_ = false;
};

// A subcommand that writes files runs as the full-screen program does: what
// killed runs left is settled first (here; the directories it writes into as
// it gets to them), the directories written into are synced once at the end,
// SIGXFSZ fails a write as a file too large, and a signal
// that ends it removes its own temporary files.
class WritingRun {
 public:
  WritingRun(FileSystem& fs, std::ostream& err) : fs_(fs), err_(err), caught_(own_temp_files::CatchEndingSignals()) {
    Report(fs_.RemoveStaleTempFiles());
    fs_.BeginBatch();
  }
  ~WritingRun() {
    fs_.EndBatch();
    Report(fs_.TakeSettled());
    if (caught_) own_temp_files::ReleaseEndingSignals();
  }
  WritingRun(const WritingRun&) = delete;
  WritingRun& operator=(const WritingRun&) = delete;

 private:
  void Report(const StaleFiles& stale) {
    for (const std::string& problem : stale.problems)
      err_ << "quirno: a save of an earlier run was interrupted: " << Shown(problem) << '\n';
  }
  FileSystem& fs_;
  std::ostream& err_;
  bool caught_;
};

std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, FileSystem& fs, std::ostream& out, std::ostream& err) {
  const char* colorTerm = std::getenv("COLORTERM");
  return RunCommandLine(argc, argv, fs, out, err,
                        {::isatty(STDOUT_FILENO) == 1, colorTerm ? colorTerm : "", Today(),
                         [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }});
}

int RunCommandLine(int argc, const char* const* argv, FileSystem& fs, std::ostream& out, std::ostream& err,
                   const CommandLineSurroundings& surroundings) {
  CLI::App app{
      "Quirno designs bulletins for Wildcat! BBS. Without arguments it is the full-screen program,\n"
      "working on the forms in the current directory; with a subcommand it works from the shell.",
      "quirno"};
  app.set_version_flag("--version", std::string("quirno ") + QUIRNO_VERSION, "Print the version and exit");
  app.footer(
      "Exit status: 0 all went well; 1 a file could not be read or written (the others were still\n"
      "done); 2 a usage error; 3 (import) a form was made but did not hold all of its file. See quirno(1).");

  WriteCommand write;
  ExportCommand exportCommand;
  ShowCommand show;
  ImportCommand import;
  write.Add(app);
  exportCommand.Add(app);
  show.Add(app);
  import.Add(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();  // the help of the subcommand it was asked of
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << '\n';
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    err << "quirno: " << Shown(OneLine(e.what())) << '\n' << kMoreHelp;
    return kExitUsage;
  }

  Context c{fs, out, err, surroundings};
  if (show.Sub()->parsed()) return show.Run(c);
  std::optional<WritingRun> writing;
  if (write.Sub()->parsed() || exportCommand.Sub()->parsed() || import.Sub()->parsed()) writing.emplace(fs, err);
  if (write.Sub()->parsed()) return write.Run(c);
  if (exportCommand.Sub()->parsed()) return exportCommand.Run(c);
  if (import.Sub()->parsed()) return import.Run(c);
  err << "quirno: no subcommand given\n" << kMoreHelp;
  return kExitUsage;
}

}  // namespace quirno
