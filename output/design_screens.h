// The header and footer design screen and the BBS sample values screen.
#pragma once

#include <functional>

#include "domain/bulletin_form.h"
#include "domain/program_config.h"
#include "toolkit/theme.h"
#include "toolkit/toolkit.h"

namespace quirno {

// Edits the form's header, footer and switches with a live sample of the
// header box; F10 calls `save` before the screen is put back.
void HeaderFooterScreen(Toolkit& tk, const Theme& theme, BulletinForm& form, const std::function<void()>& save);
// Edits the configuration's sample values; F10 calls `save`.
void BbsDataScreen(Toolkit& tk, const Theme& theme, ProgramConfig& config, const std::function<void()>& save);

}  // namespace quirno
