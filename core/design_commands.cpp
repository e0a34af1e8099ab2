// The commands of the design screens: Header & Footer edits the open
// bulletin's style, the configuration screens edit Quirno.Cfg's defaults.
#include "core/design_commands.h"

#include "core/config_file.h"
#include "core/file_commands.h"
#include "core/unsaved_work.h"
#include "domain/program_config.h"
#include "output/design_screens.h"

namespace quirno {

void CmdHeaderFooter(Program& p) {
  // Escape leaves without making any changes, as the screen says: the edits go.
  const BulletinForm opened = p.current;
  bool leftWithF10 = false;
  HeaderFooterScreen(p.tk, p.theme, p.current, [&p, &leftWithF10] {
    leftWithF10 = true;
    SaveCurrentForm(p);
  });
  if (!leftWithF10) p.current = opened;
}

void CmdHeaderFooterConfigure(Program& p) {
  const BulletinForm bulletin = p.current;
  // The defaults stand in the current form meanwhile; the bulletin waits aside.
  const HeldBulletin held(p, [&bulletin](OpenBulletin& b) { b.form = bulletin; });
  SwapStyleBlocks(p.current, p.config);
  HeaderFooterScreen(p.tk, p.theme, p.current, [&p] {
    SwapStyleBlocks(p.current, p.config);
    SaveConfiguration(p);
    SwapStyleBlocks(p.current, p.config);
  });
  SwapStyleBlocks(p.current, p.config);
  p.current = bulletin;
}

void CmdBbsDataConfigure(Program& p) {
  BbsDataScreen(p.tk, p.theme, p.config, [&p] { SaveConfiguration(p); });
}

}  // namespace quirno
