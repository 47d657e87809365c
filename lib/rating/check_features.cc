/*
 * Classifies a move by the checks it gives and by the long-range lines through its origin and
 * destination. checkProperty, openCode and lineCount compute the codes. Each feature's match
 * compares its stored code with them, and each group turns the same codes into its index, pushing
 * its features in that index order so both paths agree.
 */
#include "rating/check_features.h"

#include "core/board_table.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/num_effect_state.h"

#include <sstream>

namespace zuk::rating {

namespace {

constexpr const char* CHECK_NAMES[4] = {"Di", "DO", "OC", "Bo"};
constexpr PieceMask LONG_RANGE_NUMBERS = LANCE_NUMBERS | BISHOP_NUMBERS | ROOK_NUMBERS;

// The move opens a line of the mover onto the king: the moving piece stands alone between the
// king and one of the mover's long-range pieces and leaves that line.
bool givesDiscoveredCheck(const state::NumEffectState& state, Move move, Position king) {
  if (move.isDrop()) return false;
  const Position from = move.from();
  if (!state.pinMask(alt(move.player())).test(state.boardWord(from).number())) return false;
  // Offset32 directions: a square on none of the king's lines gets 0, which no line has.
  return BoardTable::longDirection(king, move.to()) != BoardTable::longDirection(king, from);
}

bool isBackedByLongRangePiece(const state::NumEffectState& state, Player mover, Position square) {
  // Any lance, bishop or rook number of the mover attacking the square counts, whatever the
  // piece's promotion.
  return (state.attackersOf(mover, square) & LONG_RANGE_NUMBERS).any();
}

std::string twoDigitName(const char* prefix, int first, int second) {
  std::ostringstream name;
  name << prefix << first << second;
  return name.str();
}

}  // namespace

// Order matters: both kinds give 3 before discovered alone gives 2, and a move with neither is -1.
// A direct drop is always 0, since it has no origin for a long piece to back.
int checkProperty(const state::NumEffectState& state, Move move) {
  const Position king = state.kingSquareOf(alt(move.player()));
  if (king.isPieceStand()) return -1;
  const bool direct = pieceReaches(state, move.ptypeO(), move.to(), king);
  const bool discovered = givesDiscoveredCheck(state, move, king);
  if (direct && discovered) return 3;
  if (discovered) return 2;
  if (!direct) return -1;
  if (move.isDrop()) return 0;
  return isBackedByLongRangePiece(state, move.player(), move.from()) ? 1 : 0;
}

int lineCount(const state::NumEffectState& state, Player player, Position square) {
  const PieceMask attackers = state.attackersOf(player, square);
  int count = 0;
  if ((attackers & ROOK_NUMBERS).any()) ++count;
  if ((attackers & BISHOP_NUMBERS).any()) ++count;
  const PieceMask lances = attackers & LANCE_NUMBERS;
  // Promoted lances keep lance numbers, so the piece's type is read to count only an unpromoted
  // one.
  if (lances.any() && state.pieceWord(lances.lowestNumber()).ptype() == LANCE) ++count;
  return count;
}

int openCode(const state::NumEffectState& state, Player player, Position square) {
  const PieceMask attackers = state.attackersOf(player, square);
  // Bishops weigh 2 and lances or rooks 1, so the code tells which lines bear; 3 means both.
  int code = (attackers & BISHOP_NUMBERS).any() ? 2 : 0;
  if ((attackers & (LANCE_NUMBERS | ROOK_NUMBERS)).any()) ++code;
  return code;
}

Check::Check(int property) : Feature(CHECK_NAMES[property]), property_(property) {}

bool Check::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  return checkProperty(state, move) == property_;
}

// Named by the two base-4 digits. For example, property 9 is the mover's code 2 (a bishop) with
// the opponent's code 1, giving Open21.
Open::Open(int property) : Feature(twoDigitName("Open", property / 4, property % 4)), property_(property) {}

bool Open::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (move.isDrop()) return false;
  const Player mover = move.player();
  return property_ == 4 * openCode(state, mover, move.from()) + openCode(state, alt(mover), move.from());
}

Block::Block(int ownCount, int opponentCount)
    : Feature(twoDigitName("B", ownCount, opponentCount)), ownCount_(ownCount), opponentCount_(opponentCount) {}

bool Block::match(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const Player mover = move.player();
  return ownCount_ == lineCount(state, mover, move.to()) && opponentCount_ == lineCount(state, alt(mover), move.to());
}

CheckGroup::CheckGroup() : Group("Check") {
  // Kind outer, progress class inner, matching kind x PROGRESS_CLASSES + class in findMatch.
  for (int property = 0; property < 4; ++property)
    for (int copy = 0; copy < MoveRatingContext::PROGRESS_CLASSES; ++copy) push_back(new Check(property));
}

void CheckGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int CheckGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const int property = checkProperty(state, move);
  // Without check the result stays negative: -8 + progress class.
  return (property < 0 ? -1 : property) * MoveRatingContext::PROGRESS_CLASSES + context.progressClass();
}

OpenGroup::OpenGroup() : Group("Open") {
  for (int property = 0; property < 16; ++property) push_back(new Open(property));
}

void OpenGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int OpenGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  if (move.isDrop()) return -1;
  const Player mover = move.player();
  // Ranges 0..15, the same value Open::match compares with its property.
  return 4 * openCode(state, mover, move.from()) + openCode(state, alt(mover), move.from());
}

BlockGroup::BlockGroup() : Group("Block") {
  // Own count outer, matching 4 x own + opponent in findMatch; each count runs 0..3.
  for (int own = 0; own < 4; ++own)
    for (int opponent = 0; opponent < 4; ++opponent) push_back(new Block(own, opponent));
}

void BlockGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int BlockGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const {
  const Player mover = move.player();
  return 4 * lineCount(state, mover, move.to()) + lineCount(state, alt(mover), move.to());
}

}  // namespace zuk::rating
