#ifndef ZUK_USI_POSITION_CHECK_H
#define ZUK_USI_POSITION_CHECK_H

#include "game_context.h"

#include <exception>
#include <string>

namespace front_end {

// Refuses, with zuk::record::usi::ParseError and a reason, a "position" that reads well but
// that no game can reach: an SFEN board of other than nine ranks of nine squares, a pawn or a
// lance on its last rank or a knight on its last two, the side not to move in check, and a
// pawn dropped to mate among the moves. `text` is the command's argument text, `record` what
// the parser read from it. The other refusals (unreadable text, impossible piece counts,
// illegal moves) are the parser's.
void checkReachable(const std::string& text, const UsiGameRecord& record);

// What the user is told of a refused position: the failure's own text when it says why,
// otherwise a reason built from where in `text` (the command's argument text) reading stopped.
// The words of the text it names are shown as shownInput shows them, by the parser and the
// checks above where they quote them, and named whole.
std::string refusalReason(const std::string& text, const std::exception& failure);

}  // namespace front_end

#endif
