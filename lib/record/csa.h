#ifndef ZUK_RECORD_CSA_H
#define ZUK_RECORD_CSA_H

#include "core/basic_type.h"

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace zuk {
namespace record {
namespace csa {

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

}  // namespace csa
}  // namespace record
}  // namespace zuk

#endif
