// Plays a match between two USI engines as a GUI does and judges every game:
//
//   match --engine1 CMD --engine2 CMD [--env1 NAME=VALUE]... [--env2 NAME=VALUE]...
//         [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... [--games N] [--openings FILE]
//         [--time MS] [--byoyomi MS | --inc MS] [--max-moves N] [--grace MS] [--parallel N]
//         [--ponder1] [--ponder2] [--out DIR]
//
// Each engine command is run by /bin/sh in the driver's environment with its own variables set
// over it; each option becomes a "setoption" line after the handshake; --ponderE lets engine E
// think on the opponent's time. Every opening is played twice, engine 1 black first, then with
// colours swapped. Each game starts both engines afresh, so a crash or a hang costs one game
// only; --parallel N plays N games at once. The CSA record of game K is DIR/game-K.csa, each
// engine's standard error DIR/game-K-engineE.stderr, and every timed answer with its think time
// and allowance a line of DIR/game-K.answers. A line per game and the summary go to standard
// output.
#include "match/engine_link.h"
#include "match/openings.h"
#include "match/referee.h"
#include "match/summary.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace match;

// Settings gathered from the command line, with each per-engine pair indexed 0 for engine 1 and 1
// for engine 2.
struct Settings {
  EngineCommand engines[2];
  bool ponder[2] = {false, false};
  // Zero means no --games was given, and readSettings then sets two games per opening.
  int games = 0;
  std::vector<std::string> openings = builtInOpenings();
  GameRules rules;
  int parallel = 1;
  std::string outputDirectory = "match-records";
};

const char* USAGE =
    "usage: match --engine1 CMD --engine2 CMD [--env1 NAME=VALUE]... [--env2 NAME=VALUE]...\n"
    "             [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... [--games N] [--openings FILE]\n"
    "             [--time MS] [--byoyomi MS | --inc MS] [--max-moves N] [--grace MS] [--parallel N]\n"
    "             [--ponder1] [--ponder2] [--out DIR]\n";

// Parses a whole decimal number of at least `least`. A failed or out-of-range std::stoll leaves
// used at 0, so it is refused like trailing text: "12x" uses 2 of 3 characters and throws.
long long numberOf(const std::string& option, const std::string& text, long long least) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < least)
    throw std::invalid_argument(option + " needs a whole number of at least " + std::to_string(least) + ": " + text);
  return value;
}

// Splits at the first '=' and needs a non-empty name. The value may be empty or hold more '=':
// "Hash=256=x" gives "Hash" and "256=x".
std::pair<std::string, std::string> assignmentOf(const std::string& option, const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw std::invalid_argument(option + " needs NAME=VALUE: " + text);
  return {text.substr(0, equals), text.substr(equals + 1)};
}

// Reads every argument in turn, throwing std::invalid_argument for the first bad one. main reports
// that with the usage.
Settings readSettings(int argc, char** argv) {
  Settings settings;
  bool byoyomiGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--ponder1" || option == "--ponder2") {
      // The ponder flags are the only options without a value.
      settings.ponder[option.back() == '2' ? 1 : 0] = true;
      continue;
    }
    // Any other argument takes the next one as its value before its name is checked, so an unknown
    // option given last is reported as needing a value.
    if (i + 1 >= argc) throw std::invalid_argument(option + " needs a value");
    const std::string value = argv[++i];
    // The engine index comes from the last character, '2' giving 1. It matters only for the
    // numbered options. The empty check keeps back() off an empty argument.
    const int engine = option.empty() ? 0 : option.back() == '2' ? 1 : 0;
    if (option == "--engine1" || option == "--engine2") {
      settings.engines[engine].commandLine = value;
    } else if (option == "--env1" || option == "--env2") {
      // A later --env for the same name replaces the earlier value.
      settings.engines[engine].environment.insert_or_assign(assignmentOf(option, value).first,
                                                            assignmentOf(option, value).second);
    } else if (option == "--option1" || option == "--option2") {
      // Only checks the NAME=VALUE form; the whole text is stored to become a setoption line.
      assignmentOf(option, value);
      settings.engines[engine].options.push_back(value);
    } else if (option == "--games") {
      settings.games = static_cast<int>(numberOf(option, value, 1));
    } else if (option == "--openings") {
      settings.openings = readOpenings(value);
    } else if (option == "--time") {
      settings.rules.time.mainMs = numberOf(option, value, 0);
    } else if (option == "--byoyomi") {
      settings.rules.time.byoyomiMs = numberOf(option, value, 0);
      byoyomiGiven = true;
    } else if (option == "--inc") {
      settings.rules.time.incrementMs = numberOf(option, value, 0);
    } else if (option == "--max-moves") {
      settings.rules.maxMoves = static_cast<int>(numberOf(option, value, 1));
    } else if (option == "--grace") {
      settings.rules.graceMs = numberOf(option, value, 0);
    } else if (option == "--parallel") {
      settings.parallel = static_cast<int>(numberOf(option, value, 1));
    } else if (option == "--out") {
      settings.outputDirectory = value;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  if (settings.engines[0].commandLine.empty() || settings.engines[1].commandLine.empty())
    throw std::invalid_argument("both --engine1 and --engine2 are needed");
  // A --byoyomi of 0 still counts as given, so it cannot be combined with a positive --inc.
  if (byoyomiGiven && settings.rules.time.incrementMs > 0)
    throw std::invalid_argument("--byoyomi and --inc exclude each other");
  if (settings.rules.time.mainMs == 0 && settings.rules.time.byoyomiMs == 0 && settings.rules.time.incrementMs == 0)
    throw std::invalid_argument("no time at all: give --time, --byoyomi or --inc");
  // Parses every opening now, so a bad one stops the run before any game starts.
  for (const std::string& text : settings.openings) parseOpening(text);
  // For example, five openings give ten games: each played once with each colour order.
  if (settings.games == 0) settings.games = 2 * static_cast<int>(settings.openings.size());
  return settings;
}

// Pads to three digits, so 7 gives "007"; wider numbers keep all their digits, so 1234 stays
// "1234".
std::string numbered(int game) {
  std::ostringstream os;
  os << std::setw(3) << std::setfill('0') << game;
  return os.str();
}

struct PlayedGame {
  GameResult result;
  int engineOfBlack = 0;
};

// Game index 0 is game-001. Even indices give engine 1 black and odd give engine 2, and (index /
// 2) picks the opening, so indices 0 and 1 share one. Past two games per opening the openings
// start over.
PlayedGame playGame(const Settings& settings, int index) {
  const std::string stem = settings.outputDirectory + "/game-" + numbered(index + 1);
  const int engineOfBlack = index % 2;
  const Opening opening = parseOpening(settings.openings[(index / 2) % settings.openings.size()]);
  // Each stderr file is named after the engine's number, not its colour.
  ProcessEngine black(settings.engines[engineOfBlack],
                      stem + "-engine" + std::to_string(engineOfBlack + 1) + ".stderr");
  ProcessEngine white(settings.engines[1 - engineOfBlack],
                      stem + "-engine" + std::to_string(2 - engineOfBlack) + ".stderr");
  // The record is opened before play, because the referee writes it as the game goes on.
  std::ofstream csa(stem + ".csa");
  if (!csa) throw std::runtime_error("cannot write " + stem + ".csa");
  SteadyClock clock;
  Referee referee(settings.rules, clock);
  const Seat blackSeat{&black, settings.engines[engineOfBlack].options, settings.ponder[engineOfBlack]};
  const Seat whiteSeat{&white, settings.engines[1 - engineOfBlack].options, settings.ponder[1 - engineOfBlack]};
  PlayedGame played{referee.play(opening, blackSeat, whiteSeat, csa), engineOfBlack};
  // The answers are written from the result only after the game ends.
  std::ofstream answers(stem + ".answers");
  if (!answers) throw std::runtime_error("cannot write " + stem + ".answers");
  answers << "# ply engine side move think_ms allowance_ms asked\n";
  for (const AnswerRecord& answer : played.result.answers) {
    // Maps the side that answered back to the engine that held it in this game.
    const int engine = answer.side == zuk::BLACK ? engineOfBlack : 1 - engineOfBlack;
    answers << answer.ply << " " << engine + 1 << " " << (answer.side == zuk::BLACK ? "black" : "white") << " "
            << (answer.move.empty() ? "-" : answer.move) << " " << answer.thinkMs << " " << answer.allowanceMs << " "
            << answer.asked << "\n";
  }
  return played;
}

std::string gameLine(int index, const PlayedGame& game) {
  const GameResult& r = game.result;
  std::ostringstream os;
  os << "game " << index + 1 << ": engine " << game.engineOfBlack + 1 << " black, engine " << 2 - game.engineOfBlack
     << " white: ";
  // An empty winner means a draw.
  if (r.winner)
    os << (*r.winner == zuk::BLACK ? "black" : "white") << " wins";
  else
    os << "draw";
  os << " by " << endingName(r.ending) << " after " << r.moveCount << " moves (" << r.detail << ")";
  return os.str();
}

// Workers take game indices from a shared counter, so each index is played once. Results go into
// played by index, so the summary follows game order while the per-game lines appear in order of
// finishing.
int runMatch(const Settings& settings) {
  // A directory that cannot be made throws here, and main turns that into status 1.
  std::filesystem::create_directories(settings.outputDirectory);
  std::vector<PlayedGame> played(settings.games);
  std::atomic<int> next{0};
  std::mutex outputMutex;
  std::string failure;
  auto worker = [&] {
    for (int index; (index = next++) < settings.games;) {
      try {
        played[index] = playGame(settings, index);
        // The lock keeps lines from parallel games whole on standard output.
        std::lock_guard lock(outputMutex);
        std::cout << gameLine(index, played[index]) << std::endl;
      } catch (const std::exception& error) {
        std::lock_guard lock(outputMutex);
        // Only the last failure's message is kept.
        failure = error.what();
        // Moving the counter to the end stops workers from taking new games. Games already under
        // way still finish, but no summary is printed.
        next = settings.games;
      }
    }
  };
  std::vector<std::thread> workers;
  // Starts no more threads than there are games.
  for (int i = 0; i < std::min(settings.parallel, settings.games); ++i) workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();
  if (!failure.empty()) {
    std::cerr << "match: " << failure << "\n";
    return 1;
  }
  MatchSummary summary;
  for (const PlayedGame& game : played) summary.add(game.result, game.engineOfBlack);
  summary.print(std::cout);
  return 0;
}

}  // namespace

// Status 2 means the arguments were refused; status 1 means the match itself failed.
int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = readSettings(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "match: " << error.what() << "\n" << USAGE;
    return 2;
  }
  try {
    return runMatch(settings);
  } catch (const std::exception& error) {
    std::cerr << "match: " << error.what() << "\n";
    return 1;
  }
}
