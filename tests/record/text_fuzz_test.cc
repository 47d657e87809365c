// Seeded random damage to valid USI and CSA texts: every result either reads into a sound
// position and move list or raises the readers' own exceptions. Run under AddressSanitizer this
// also shows that no text makes the readers touch memory outside the position.

#include "record/csa.h"
#include "record/csa_record.h"
#include "record/record_visitor.h"
#include "record/sfen_writer.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using state::SimpleState;

constexpr int MUTATIONS_PER_FORMAT = 4000;

// A random game of a few plies from the given position, as the list of its moves.
std::vector<Move> randomLine(SimpleState s, int plies, std::mt19937& random) {
  std::vector<Move> line;
  for (int i = 0; i < plies; ++i) {
    const std::vector<Move> moves = test::bruteForceLegalMoves(s);
    if (moves.empty()) break;
    const Move m = moves[random() % moves.size()];
    line.push_back(m);
    s.makeMove(m);
  }
  return line;
}

const std::vector<std::string> SFENS = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L9P9p 1",
    "lr5nl/2g1kg3/p1npsp1pp/2p1p1p2/1P5P1/2PSP4/P2P1PP1P/2GK1S3/LN3G1NL b BSbp 31",
    "3gkg3/1P5P1/9/1S1N1L2B/9/9/9/9/4K4 b R 1",
    "4k4/9/9/9/9/b2l1n1s1/1p5p1/9/3GKG3 w r 1",
    "ln1gk3+L/1rs3s2/2p1pgppR/1p1p1p3/p8/4PPP2/PPPP3+l1/1BG1G4/LNS1K1SN1 b BPn2p 1",
};

std::vector<std::string> usiTexts(std::mt19937& random) {
  std::vector<std::string> texts;
  for (const std::string& sfen : SFENS) {
    SimpleState s;
    usi::parse("sfen " + sfen, s);
    std::string text = "sfen " + sfen + " moves";
    for (Move m : randomLine(s, 8, random)) text += " " + usi::moveToStr(m);
    texts.push_back(text);
  }
  std::string startpos = "startpos moves";
  for (Move m : randomLine(SimpleState(state::HIRATE), 12, random)) startpos += " " + usi::moveToStr(m);
  texts.push_back(startpos);
  return texts;
}

std::string csaBoardText(const SimpleState& s) {
  std::ostringstream os;
  os << s;
  return os.str();
}

std::vector<std::string> csaTexts(std::mt19937& random) {
  std::vector<std::string> texts;
  for (const std::string& sfen : SFENS) {
    SimpleState s;
    usi::parse("sfen " + sfen, s);
    // Fixtures with fewer than forty pieces get the rest from "AL", as problems do.
    std::string text = "V2.2\nN+black\nN-white\n$EVENT:fuzz\n" + csaBoardText(s);
    const std::vector<Move> line = randomLine(s, 8, random);
    for (std::size_t i = 0; i < line.size(); ++i) {
      text += csa::moveToStr(line[i]) + "\nT" + std::to_string(i) + "\n";
      if (i + 1 < line.size()) text += "'** " + std::to_string(100 - int(i)) + " " + csa::moveToStr(line[i + 1]) + "\n";
      text += "'* comment\n";
    }
    texts.push_back(text + "%TORYO\n");
  }
  return texts;
}

const std::string ALPHABET = "0123456789abcdefghijKRBGSNLPkrbgsnlpOUFYEIAHTMXZ+-*/ \t\r\n%'$.\x80\xff";
const std::vector<std::string> USI_WORDS = {"moves", "sfen",  "startpos", "b",   "w",   "-",     "1", "0",   "P*5e",
                                            "7g7f",  "7g7f+", "K",        "10P", "19p", "9/9/9", "+", "pass"};
const std::vector<std::string> CSA_LINES = {
    "PI",       "+",       "-",       "P+00AL",  "P-00AL",  "P+00HI00HI00HI", "P1-OU",
    "P0+FU",    "+7776FU", "-3334FU", "%TORYO",  "T5",      "'** 1 +0055KA",  "'* x",
    "P9+OU+OU", "N+",      "P+00OU",  "+0055TO", "P5 * +FU"};

std::string mutate(std::string text, std::mt19937& random, bool csa) {
  const int edits = random() % 4 == 0 ? 2 + random() % 2 : 1;
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 7) {
      case 0:
        if (!text.empty()) text[at] = ALPHABET[random() % ALPHABET.size()];
        break;
      case 1: text.insert(at, 1, ALPHABET[random() % ALPHABET.size()]); break;
      case 2:
        if (!text.empty()) text.erase(at, 1 + random() % 4);
        break;
      case 3: {
        // Copy a piece of the text elsewhere: repeated pieces, ranks and lines.
        const std::size_t from = text.empty() ? 0 : random() % text.size();
        const std::string piece = text.substr(from, 1 + random() % 12);
        text.insert(at, piece);
        break;
      }
      case 4: {
        const std::string& word = csa ? CSA_LINES[random() % CSA_LINES.size()] : USI_WORDS[random() % USI_WORDS.size()];
        text.insert(at, csa ? word + "\n" : " " + word + " ");
        break;
      }
      case 5:
        // Cut the text short.
        text.resize(at);
        break;
      default: {
        // Cut at a separator, so that what is left is made of whole words or lines.
        const std::size_t end = text.find(csa ? '\n' : ' ', at);
        if (end != std::string::npos) text.resize(end);
        break;
      }
    }
  }
  return text;
}

// Checks the position and the moves a successful USI parse returned.
void expectSoundUsiResult(const std::string& text, const SimpleState& initial, const std::vector<Move>& moves) {
  SCOPED_TRACE(text);
  ASSERT_TRUE(test::isConsistentPart(initial));
  const std::string sfen = test::sfenOf(initial);
  SimpleState reread;
  usi::parse("sfen " + sfen, reread);
  ASSERT_EQ(test::sfenOf(reread), sfen);
  SimpleState s = initial;
  for (Move m : moves) {
    ASSERT_TRUE(s.isValidMove(m, false)) << m;
    const Player mover = s.turn();
    s.makeMove(m);
    ASSERT_FALSE(test::isKingAttacked(s, mover)) << m;
    ASSERT_TRUE(test::isConsistentPart(s)) << m;
  }
}

TEST(TextFuzzTest, DamagedUsiTextReadsSoundlyOrRaisesParseError) {
  std::mt19937 random(20240611);
  const std::vector<std::string> bases = usiTexts(random);
  int parsed = 0, refused = 0;
  for (int i = 0; i < MUTATIONS_PER_FORMAT; ++i) {
    const std::string text = mutate(bases[i % bases.size()], random, false);
    SimpleState s;
    std::vector<Move> moves;
    try {
      usi::parse(text, s, moves);
      ++parsed;
      expectSoundUsiResult(text, s, moves);
    } catch (const usi::ParseError&) {
      ++refused;
    } catch (const csa::CsaIOError& e) {
      EXPECT_STREQ(e.what(), "2FU!") << text;
      ++refused;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected exception " << e.what() << " for " << text;
    }
  }
  // Both outcomes must occur, or the damage is too light or too heavy to show anything.
  EXPECT_GT(parsed, MUTATIONS_PER_FORMAT / 100);
  EXPECT_GT(refused, MUTATIONS_PER_FORMAT / 100);
}

// Checks the reader's position after every move it plays.
class PositionChecker : public RecordVisitorObserver {
 public:
  explicit PositionChecker(const std::string* text) : text_(text) {}
  void update(RecordVisitor* visitor) override {
    SimpleState copy = *visitor->state();
    try {
      // Set-up lines leave the hand counts to the turn line; recount before the full check.
      copy.recomputeHandsAndPawnFiles();
    } catch (const csa::CsaIOError&) {
      return;
    }
    EXPECT_TRUE(test::isConsistentPart(copy)) << *text_;
    const Move last = visitor->record()->moveRecord(visitor->lastMoveIndex())->move();
    EXPECT_TRUE(last.isPass() || (last.to().isOnBoard() && last.from().isValid())) << *text_;
  }

 private:
  const std::string* text_;
};

TEST(TextFuzzTest, DamagedCsaTextReadsSoundlyOrRaisesCsaIOError) {
  std::mt19937 random(777);
  const std::vector<std::string> bases = csaTexts(random);
  int read = 0, refused = 0;
  test::StderrCapture quiet;
  for (int i = 0; i < MUTATIONS_PER_FORMAT; ++i) {
    const std::string text = mutate(bases[i % bases.size()], random, true);
    Record record;
    auto visitor = std::make_shared<RecordVisitor>();
    visitor->addObserver(std::make_unique<PositionChecker>(&text));
    std::istringstream is(text);
    try {
      csa::InputStream(is, visitor).load(&record);
      ++read;
      try {
        const state::NumEffectState initial = record.initialState();
        EXPECT_TRUE(initial.isConsistent(false)) << text;
      } catch (const csa::CsaIOError& e) {
        EXPECT_STREQ(e.what(), "Record: bad initial state") << text;
      }
    } catch (const csa::CsaIOError&) {
      ++refused;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected exception " << e.what() << " for " << text;
    }
  }
  EXPECT_GT(read, MUTATIONS_PER_FORMAT / 100);
  EXPECT_GT(refused, MUTATIONS_PER_FORMAT / 100);
}

}  // namespace
}  // namespace zuk::record
