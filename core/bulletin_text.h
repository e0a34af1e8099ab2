// Edit > Bulletin Text: the body of the current bulletin in the text editor.
#pragma once

#include <string_view>
#include <vector>

#include "core/program.h"
#include "entry/tedit.h"

namespace quirno {

// How the body's characters look to callers, for the editor's live colours:
// from the body colour on, each colour code changes the colour as the
// caller's view does; known code words and mistakes have looks of their own.
LinePainter BodyPainter(const BulletinForm& form, const ProgramConfig& config);
inline constexpr TextAttribute kCodeWordAttr = 0x70;  // black on light grey
inline constexpr TextAttribute kMistakeAttr = 0x4F;   // white on red
// F4's list: the 38 sample codes with their sample values, then the screen codes.
std::vector<CodeEntry> CodeWordEntries(const ProgramConfig& config);

// The word list F7's A adds to, in the current directory beside the forms.
inline constexpr std::string_view kWordListFile = "Quirno.Dic";
// Alt+I's files: the current directory's, read as the import reads text.
TextFiles InsertableFiles(Program& p);
// F7's dictionary: hunspell's for LANG (else en_US) and the words of Quirno.Dic.
SpellingSource Spelling(Program& p);

void CmdBulletinText(Program& p);

}  // namespace quirno
