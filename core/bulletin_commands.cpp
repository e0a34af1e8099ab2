// Edit > View Bulletin and Write Bulletin: the display file shown as a caller
// sees it, and written; with the directory check and width notice that Export shares.
#include "core/bulletin_commands.h"

#include <string>

#include "core/messages.h"
#include "domain/body_look.h"
#include "domain/bulletin_writer.h"
#include "output/preview.h"
#include "platform/text.h"
#include "toolkit/misc.h"

namespace quirno {
namespace {

// The reason from the file system, cut so the warning box fits the screen.
std::string Reason(const std::string& error) {
  constexpr std::size_t kMax = 72;
  if (error.size() <= kMax) return error;
  return "..." + error.substr(error.size() - (kMax - 3));
}

// Deletes the test sample when the command leaves early, whatever the reason.
class SampleFile {
 public:
  explicit SampleFile(FileSystem& fs) : fs_(fs) {}
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  ~SampleFile() {
    if (!path.empty()) fs_.DeleteHost(path);
  }
  FsResult Delete() {
    FsResult r = fs_.DeleteHost(path);
    path.clear();
    return r;
  }
  std::string path;

 private:
  FileSystem& fs_;
};

}  // namespace

void AppendControlCodeNotices(const Program& p, std::vector<std::string>& lines) {
  constexpr std::size_t kBoxLines = 8;
  for (const std::string& n : ControlCodeNotices(p.current)) {
    if (lines.size() == kBoxLines) break;
    lines.push_back(n);
  }
}

void CmdViewBulletin(Program& p) {
  // The sample goes to a private temporary file, never to a fixed name in a shared place.
  SampleFile sample(p.fs);
  FsResult r = p.fs.WriteTemporary(BulletinText(p.current), sample.path);
  if (!r) {
    Warn(p, {"Unable to write the test sample for View Bulletin.", Reason(r.error)}, true);
    return;
  }
  std::string bytes;
  r = p.fs.ReadHost(sample.path, bytes);
  if (!r) {
    Warn(p, {"Unable to read back the test sample for View Bulletin.", Reason(r.error)}, true);
    return;
  }
  // Its content is in memory now: deleted at once, no signal during the view can leave it behind.
  r = sample.Delete();
  const bool shown = ViewBulletin(p.tk, p.config, bytes, &p.callerSpeed);
  // Said on the help line once the view is closed: no key is needed to go on.
  if (const std::vector<std::string> notes = ControlCodeNotices(p.current); !notes.empty()) {
    p.helpNotice = notes.front();
    if (notes.size() > 1) p.helpNotice += " (and " + std::to_string(notes.size() - 1) + " more)";
  }
  if (!shown) {
    Warn(p, {"Not enough memory to show the bulletin."}, true);
  } else if (!r) {
    Warn(p, {"Unable to delete the test sample.", Reason(r.error)}, true);
  }
}

// The bulletin's directory must exist before anything is written into it; the warning says so.
bool RequireBulletinDirectory(Program& p) {
  const std::string path(record::TrimRight(p.current.BulletinPath()));
  if (DirectoryExists(p.tk, p.fs, path)) return true;
  // A never-assigned path is zero bytes: show it as empty. A long path would
  // push the box off the screen, so it then gets a line of its own.
  const std::string shown(text::TrimBlanksAndZeros(path));
  const std::string line = "Directory " + shown + " does not exist!";
  constexpr std::size_t kWidest = 72;
  if (line.size() <= kWidest) {
    SetMessage(p, {"-: WARNING :-", line, "Please select: EDIT - FILE INFO and change the BULLETIN PATH."});
    ShowMessage(p, 3);
  } else {
    SetMessage(p, {"-: WARNING :-", "Directory " + shown, "does not exist!",
                   "Please select: EDIT - FILE INFO and change the BULLETIN PATH."});
    ShowMessage(p, 4);
  }
  return false;
}

void AppendWidthNotice(const Program& p, std::vector<std::string>& lines) {
  constexpr std::size_t kBoxLines = 8;
  const std::vector<WideLine> wide = WideLines(p.current, p.config);
  if (wide.empty() || lines.size() + 2 > kBoxLines) return;
  lines.push_back("Wider than 80 columns with the sample values, callers see them wrap:");
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const std::size_t left = wide.size() - i;
    if (left > 1 && lines.size() + 1 == kBoxLines) {
      lines.push_back("and " + std::to_string(left) + " more lines");
      break;
    }
    lines.push_back("line " + std::to_string(wide[i].line) + " (" + wide[i].part +
                    "): " + std::to_string(wide[i].width) + " columns");
  }
}

void CmdWriteBulletin(Program& p) {
  if (!RequireBulletinDirectory(p)) return;
  const std::string text = BulletinText(p.current);
  const FsResult r = WriteBulletinFile(p.fs, p.current.BulletinPath(), p.current.BulletinName(), ".BBS", text);
  if (!r) {
    Warn(p, {"The bulletin could not be written:", r.error}, true);
    return;
  }
  // Said on the help line, so that no key is needed to go on.
  const std::string name(record::TrimRight(p.current.BulletinName()));
  const std::string directory(record::TrimRight(p.current.BulletinPath()));
  p.helpNotice = name + ".BBS written to " + directory + ", " + std::to_string(text.size()) + " bytes";
  // Written all the same; a box says which lines will wrap on a caller's screen.
  std::vector<std::string> lines = {"-: WRITTEN :-", name + ".BBS written to " + (directory.empty() ? "." : directory)};
  AppendControlCodeNotices(p, lines);
  AppendWidthNotice(p, lines);
  if (lines.size() == 2) return;
  ShowMessage(p, SetMessage(p, lines));
}

}  // namespace quirno
