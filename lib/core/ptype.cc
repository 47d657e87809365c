/*
 * Names of piece types for printing and reading: one sixteen-word table indexed by Ptype serves
 * the output of Ptype and PtypeO and the parser that maps a word back to its type.
 */
#include "core/ptype.h"

#include <iostream>
#include <istream>
#include <ostream>
#include <string>

namespace zuk {
namespace {

constexpr const char* PTYPE_NAMES[PTYPE_SIZE] = {
    "PTYPE_EMPTY", "PTYPE_EDGE", "PPAWN", "PLANCE", "PKNIGHT", "PSILVER", "PBISHOP", "PROOK",
    "KING",        "GOLD",       "PAWN",  "LANCE",  "KNIGHT",  "SILVER",  "BISHOP",  "ROOK",
};

}  // namespace

// Masking with 15 keeps any int inside the sixteen entries, so a PtypeO's low bits also give its
// type's name.
const char* ptypeName(Ptype t) { return PTYPE_NAMES[t & 15]; }

std::ostream& printPtype(std::ostream& os, Ptype t) { return os << ptypeName(t); }

std::ostream& operator<<(std::ostream& os, Ptype t) { return printPtype(os, t); }

std::ostream& printPtypeO(std::ostream& os, PtypeO v) {
  const Ptype t = getPtype(v);
  os << "PtypeO(";
  // The empty and border kinds have no meaningful owner, so their whole value is shown.
  if (isPiece(t))
    printPlayer(os, getOwner(v));
  else
    os << static_cast<int>(v);
  return os << "," << ptypeName(t) << ")";
}

std::ostream& operator<<(std::ostream& os, PtypeO v) { return printPtypeO(os, v); }

std::istream& readPtype(std::istream& is, Ptype& out) {
  std::string word;
  is >> word;
  // Every name is accepted, PTYPE_EMPTY and PTYPE_EDGE included.
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    if (word == PTYPE_NAMES[t]) {
      out = static_cast<Ptype>(t);
      return is;
    }
  }
  // An empty word, as at end of input, also lands here.
  std::cerr << "Incorrect input : " << word << std::endl;
  out = PTYPE_EMPTY;
  return is;
}

std::istream& operator>>(std::istream& is, Ptype& out) { return readPtype(is, out); }

}  // namespace zuk
