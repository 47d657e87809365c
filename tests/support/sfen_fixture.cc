/*
 * Reads SFEN fixture text into a SimpleState: the board through the USI reader, then the hands
 * piece by piece with setPiece. When asked, it moves every slot still unused into one player's
 * hand, then recomputes the hands and sets the turn.
 */
#include "support/sfen_fixture.h"

#include "record/usi.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zuk::test {
namespace {

// Unlike the USI reader, a fixture may put a king in hand: problem positions without the
// mover's king are written that way.
void placeHands(state::SimpleState& s, const std::string& hands) {
  // A "-" means that both hands are empty.
  if (hands == "-") return;
  int count = 0;
  for (char c : hands) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      // Digits build a count, so "10P" places ten pawns; a letter with no count in front places
      // one piece.
      count = count * 10 + (c - '0');
      continue;
    }
    const PtypeO piece = record::usi::charToPtypeO(c);
    const int n = count == 0 ? 1 : count;
    for (int i = 0; i < n; ++i) s.setPiece(getOwner(piece), Position::STAND(), getPtype(piece));
    count = 0;
  }
}

state::SimpleState build(const std::string& sfen, std::optional<Player> restTo) {
  if (sfen == "startpos") return state::SimpleState(state::HIRATE);
  std::istringstream is(sfen);
  std::string board, side, hands;
  is >> board;
  // A leading "sfen" word is skipped; a move number after the hands is never read.
  if (board == "sfen") is >> board;
  is >> side >> hands;
  if (side != "b" && side != "w") throw std::invalid_argument("bad sfen side " + sfen);
  state::SimpleState s;
  record::usi::parseBoard(board, s);
  placeHands(s, hands);
  // Runs before the recount, so the hand counts include the pieces added here.
  if (restTo) s.putRemainingPiecesInHand(*restTo);
  s.recomputeHandsAndPawnFiles();
  s.setTurn(side == "b" ? BLACK : WHITE);
  return s;
}

}  // namespace

state::SimpleState stateFromSfen(const std::string& sfen) { return build(sfen, std::nullopt); }

state::SimpleState stateFromSfen(const std::string& sfen, Player restTo) { return build(sfen, restTo); }

}  // namespace zuk::test
