// The caller's view for terminals without ANSI: plain ASCII text (.ASC) and
// Avatar/0 (.AVT), the FidoNet terminal codes of ^V attributes and ^Y repeats.
#pragma once

#include "domain/export/exported.h"

namespace quirno {

// The view's glyphs (look-alikes for what a terminal acts on), no colours; a
// form feed first where the bulletin clears the screen; rows end in CR LF.
Exported PlainAsciiExport(const ExportSource& source);

// The view in Avatar/0: ^L where the bulletin clears the screen, ^V^A where the
// shown colour changes, ^Y for a run of one glyph where that is shorter.
Exported AvatarExport(const ExportSource& source);

}  // namespace quirno
