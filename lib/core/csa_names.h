#ifndef ZUK_CORE_CSA_NAMES_H
#define ZUK_CORE_CSA_NAMES_H

#include "core/piece.h"
#include "core/player.h"
#include "core/ptype.h"

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace zuk::record::csa {

// The CSA names of players, piece types and board cells. They belong to the record formats, but
// positions print themselves and report bad set-ups with them too, so they sit with the value
// types they name; record/csa.h offers them along with the rest of the CSA text.

// The two-character code of each piece type in Ptype order, the one list behind ptypeToStr,
// strToPtype and PtypeTable::csaName.
inline constexpr const char* PTYPE_CSA_CODES[PTYPE_SIZE] = {
    "..", "XX", "TO", "NY", "NK", "NG", "UM", "RY", "OU", "KI", "FU", "KY", "KE", "GI", "KA", "HI",
};

// Unreadable or malformed CSA text; the message names the offending text.
class CsaIOError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "+" for BLACK, "-" for any other value.
const std::string& playerToStr(Player p);
// "+" or "-"; any other character is reported on the error stream and throws CsaIOError.
Player charToPlayer(char c);

// The two-character code of a piece type: ".." "XX" "TO" "NY" "NK" "NG" "UM" "RY" "OU" "KI"
// "FU" "KY" "KE" "GI" "KA" "HI" in Ptype order.
const std::string& ptypeToStr(Ptype t);
// The type whose code is the whole text; throws CsaIOError otherwise.
Ptype strToPtype(const std::string& text);
std::ostream& writePtype(std::ostream& os, Ptype t);

// The three-character board cell: three blanks for the border, " * " for an empty square,
// else the owner's sign and the type's code ("+FU").
std::string pieceToStr(Piece p);
std::ostream& writePiece(std::ostream& os, Piece p);

}  // namespace zuk::record::csa

#endif
