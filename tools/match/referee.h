#ifndef DRAVIK_TOOLS_MATCH_REFEREE_H
#define DRAVIK_TOOLS_MATCH_REFEREE_H

#include "match/engine_link.h"

#include "core/basic_type.h"
#include "state/simple_state.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace match {

// The clocks: each side has mainMs, then byoyomiMs for every move, or gains incrementMs after
// each move it makes. An answer must come within what is left of the main time plus the
// byoyomi, timed by the driver from writing "go" to reading "bestmove".
struct TimeControl {
  std::int64_t mainMs = 0;
  std::int64_t byoyomiMs = 0;
  std::int64_t incrementMs = 0;
};

struct GameRules {
  TimeControl time;
  // Plies, counted from the opening's base position; reaching the cap draws.
  int maxMoves = 256;
  // How long past its allowance the driver still waits for an answer before it cuts a silent
  // engine off (a late answer in that window is still a time loss, told apart in the record).
  std::int64_t graceMs = 5000;
  // The wait for "usiok" and "readyok".
  std::int64_t startTimeoutMs = 60000;
  // The wait for the engine to end after "quit" before it is killed.
  std::int64_t quitTimeoutMs = 3000;
};

// A start position: USI position text ("startpos" or "sfen ...", optionally with "moves ...").
// The moves are played into the game, so that repetitions count from the base position.
struct Opening {
  std::string base;
  zuk::state::SimpleState initial;
  std::vector<zuk::Move> moves;
};
// Throws std::invalid_argument naming the text when it is no legal position with legal moves.
Opening parseOpening(const std::string& text);

enum class Ending {
  MATE,
  RESIGNATION,
  DECLARATION,
  REPETITION,
  PERPETUAL_CHECK,
  ILLEGAL_MOVE,
  PAWN_DROP_MATE,
  WRONG_DECLARATION,
  TIME_LOSS,
  NO_ANSWER,
  CRASH,
  MOVE_CAP,
  // A "bestmove" the engine left unasked before the driver's next "go": a GUI would take it for
  // the answer to that "go".
  DOUBLE_ANSWER,
};
constexpr int ENDING_COUNT = 13;
const char* endingName(Ending ending);
// The endings that are a fault of the losing engine: an illegal answer of any kind.
bool isIllegalAnswer(Ending ending);
// A late answer or none.
bool isTimeLoss(Ending ending);

// What the driver saw of an engine's thinking, in one game or over a match.
struct ThinkFigures {
  // Searches asked for ("go" and "go ponder") and every "bestmove" read, whatever it answered
  // ("stop", a search left running after the game, one never asked for): a sound engine gives
  // exactly one answer to each search.
  int searches = 0;
  int bestmoves = 0;
  // Answers timed against the clock, late ones included, and their think times added up.
  int answers = 0;
  std::int64_t thinkMsSum = 0;
  // The think time with the largest share of its allowance, and that allowance.
  std::int64_t largestThinkMs = 0;
  std::int64_t largestThinkAllowanceMs = 0;
  // From the last "info" line before each answer that carried the figure.
  std::int64_t depthSum = 0;
  int depthCount = 0;
  double npsSum = 0;
  int npsCount = 0;
  // Answers after "ponderhit" and after a pondered guess was stopped, with their think times
  // from the opponent's move.
  int ponderHits = 0;
  int ponderMisses = 0;
  std::int64_t hitThinkMs = 0;
  std::int64_t missThinkMs = 0;
  // The engine's peak resident memory, 0 when not known.
  std::int64_t peakMemoryKb = 0;

  // One more answer, with the figures of its last "info" lines.
  void addAnswer(std::int64_t thinkMs, std::int64_t allowanceMs, std::optional<std::int64_t> depth,
                 std::optional<double> nps);
  // Adds another's figures: the counts and sums, the larger share of an allowance, the larger
  // peak.
  void merge(const ThinkFigures& other);
};

struct SideFigures {
  std::string name;
  int moves = 0;
  ThinkFigures think;
};

// One timed answer, for the per-move account of a game.
struct AnswerRecord {
  // Plies before the answer, from the base position.
  int ply = 0;
  zuk::Player side = zuk::BLACK;
  std::string move;
  std::int64_t thinkMs = 0;
  std::int64_t allowanceMs = 0;
  // "go", "ponderhit" after a right guess, or "go" after a stopped guess ("miss").
  std::string asked;
};

struct GameResult {
  Ending ending = Ending::MOVE_CAP;
  // Nothing for a draw.
  std::optional<zuk::Player> winner;
  // What happened, for the record: the offending answer, the think time, how an engine ended.
  std::string detail;
  // Plies played from the base position, the opening's moves included.
  int moveCount = 0;
  SideFigures sides[2];  // by zuk::playerToIndex
  // Every timed answer in turn.
  std::vector<AnswerRecord> answers;
};

// An engine's place in a game: its link, the "setoption" lines it gets after the handshake
// ("Name=Value" or a bare name), and whether it may think on the opponent's time: it then gets
// "USI_Ponder" true, and after each answer "bestmove X ponder Y" with a legal Y, "go ponder" on
// Y; the opponent's move is followed by "ponderhit" when it was Y, else by "stop" (the answer
// to that is set aside) and a fresh "go". Its clock runs from "ponderhit" or "go".
struct Seat {
  EngineLink* link = nullptr;
  std::vector<std::string> options;
  bool ponder = false;
};

// Plays one game between two engines as a GUI does and judges it: the engines' answers, the
// clocks, mate, repetition, the move cap, crashes and silence. The CSA record of the game is
// written to csa while it is played. Each engine gets "gameover" and "quit" at the end; an
// engine that ran out of time is told "stop" first.
class Referee {
 public:
  Referee(const GameRules& rules, MatchClock& clock);

  GameResult play(const Opening& opening, const Seat& black, const Seat& white, std::ostream& csa);

 private:
  GameRules rules_;
  MatchClock* clock_;
};

}  // namespace match

#endif
