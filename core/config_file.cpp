#include "core/config_file.h"

#include "core/messages.h"
#include "toolkit/misc.h"

namespace quirno {

void LoadConfiguration(Program& p) {
  p.config = ProgramConfig::Defaults();
  if (!FileExists(p.tk, p.fs, kConfigFileName)) return;
  ProgramConfig loaded;  // bytes the file lacks stay zero
  const FsResult r = p.fs.ReadRecord(kConfigFileName, loaded.Bytes());
  if (r) {
    p.config = loaded;
  } else {
    // The program still runs on the built-in settings; the user is told why.
    Warn(p, {r.error}, true);
  }
}

bool SaveConfiguration(Program& p) {
  const FsResult r = p.fs.WriteRecord(kConfigFileName, p.config.Bytes());
  if (!r) Warn(p, {r.error}, true);
  return r.ok;
}

}  // namespace quirno
