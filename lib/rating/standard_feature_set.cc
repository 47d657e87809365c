/*
 * Builds the standard move-rating feature set: registerGroups adds every group in the table's
 * order, addFinished closes registration, and the weights are then loaded from the data directory.
 * The constructor keeps that sequence, and instance() holds the one shared object, built so that a
 * load failure is fatal.
 */
#include "rating/standard_feature_set.h"

#include "core/library_config.h"
#include "rating/bigram_features.h"
#include "rating/capture_features.h"
#include "rating/chase_features.h"
#include "rating/check_features.h"
#include "rating/checkmate_if_capture.h"
#include "rating/effect_features.h"
#include "rating/escape_features.h"
#include "rating/immediate_add_support.h"
#include "rating/karanari_features.h"
#include "rating/king8_features.h"
#include "rating/pattern_features.h"
#include "rating/pattern_long_features.h"
#include "rating/pin_attack_features.h"
#include "rating/position_features.h"
#include "rating/send_off_features.h"
#include "rating/threatmate_features.h"

#include <iostream>
#include <memory>
#include <stdexcept>

namespace zuk::rating {

namespace {

// The bigram groups' first argument: 1 compares with the mover's previous move ("="), 0 with
// the opponent's last move ("!").
constexpr std::uint8_t SAME_SIDE = 1;
constexpr std::uint8_t OTHER_SIDE = 0;
// Select the attacking or defending variant of the king-relative groups, matching the KingRelA and
// KingRelD rows of the table.
constexpr bool ATTACKING = true;
constexpr bool DEFENDING = false;

// Registration order is the model's layout (group indices, weight files, checkpoints): it must
// follow standardGroupTable() row by row, which the tests check.
void registerGroups(FeatureSet& set) {
  // Capture, checkmate-if-capture and send-off go through their own registration calls, matching
  // the table's registration column; every other group uses add.
  set.addCapture(std::make_unique<CaptureGroup>());
  set.add(std::make_unique<PositionYGroup>());
  set.add(std::make_unique<RelativeKingXGroup>(ATTACKING));
  set.add(std::make_unique<PositionXGroup>());
  set.add(std::make_unique<TakeBackGroup>());
  set.add(std::make_unique<RelativeKingYGroup>(ATTACKING));
  set.add(std::make_unique<FromEffectGroup>());
  // Direction arguments name the pattern's squares in the same letters as the table row, so
  // PatternGroup(U, U) is PatternUU.
  set.add(std::make_unique<PatternGroup>(U));
  set.add(std::make_unique<RelativeKingXGroup>(DEFENDING));
  set.add(std::make_unique<PatternGroup>(D));
  // The argument is the digit of the row name: PatternLongGroup(0) is PatLong0 and
  // PatternLongGroup2(1) is PatLong21.
  set.add(std::make_unique<PatternLongGroup>(0));
  set.add(std::make_unique<CheckGroup>());
  set.add(std::make_unique<BlockGroup>());
  set.add(std::make_unique<PtypeAttackedGroup>());
  set.add(std::make_unique<PatternGroup>(U, U));
  set.add(std::make_unique<ImmediateAddSupportGroup>());
  set.add(std::make_unique<PatternGroup>(DR));
  set.add(std::make_unique<RelativeKingYGroup>(DEFENDING));
  set.add(std::make_unique<DefenseKing8Group>());
  set.add(std::make_unique<PatternGroup>(L));
  set.add(std::make_unique<PatternGroup>(UL));
  set.add(std::make_unique<ToSupportedGroup>());
  set.add(std::make_unique<PatternGroup>(UR));
  // ROOK, LANCE and BISHOP correspond to the rows PatternBlockHI, PatternBlockKY and
  // PatternBlockKA.
  set.add(std::make_unique<PatternBlockGroup>(ROOK));
  set.add(std::make_unique<AttackKing8Group>());
  set.add(std::make_unique<PatternGroup>(R));
  set.add(std::make_unique<PatternGroup>(DL));
  set.add(std::make_unique<PatternGroup>(R, R));
  set.add(std::make_unique<PatternLongGroup>(3));
  set.add(std::make_unique<PatternGroup>(UUL));
  set.add(std::make_unique<PatternGroup>(UUR));
  set.add(std::make_unique<PatternGroup>(L, L));
  set.add(std::make_unique<PatternLongGroup>(2));
  set.add(std::make_unique<OpenGroup>());
  set.add(std::make_unique<PatternBlockGroup>(LANCE));
  set.add(std::make_unique<ChaseGroup>());
  set.add(std::make_unique<PatternLongGroup>(1));
  set.add(std::make_unique<PatternLongGroup2>(1));
  set.add(std::make_unique<PatternBlockGroup>(BISHOP));
  set.add(std::make_unique<PatternGroup>(UR, R));
  set.add(std::make_unique<PatternLongGroup2>(0));
  set.add(std::make_unique<PatternGroup>(UL, L));
  set.add(std::make_unique<ImmediateEscapeGroup>());
  set.add(std::make_unique<PatternLongGroup2>(3));
  set.add(std::make_unique<PatternLongGroup2>(2));
  set.add(std::make_unique<KaranariGroup>());
  // A second argument of true gives the X rows of the table and false the Y rows.
  set.add(std::make_unique<BigramAttackGroup>(SAME_SIDE, true));
  set.add(std::make_unique<BigramAttackGroup>(OTHER_SIDE, true));
  set.add(std::make_unique<BigramAttackGroup>(SAME_SIDE, false));
  set.add(std::make_unique<BigramAttackGroup>(OTHER_SIDE, false));
  set.add(std::make_unique<DropCapturedGroup>());
  set.add(std::make_unique<ContinueCaptureGroup>());
  set.add(std::make_unique<PawnAttackGroup>());
  set.add(std::make_unique<ThreatmateGroup>());
  set.add(std::make_unique<BadLanceGroup>());
  set.addCheckmateIfCapture(std::make_unique<CheckmateIfCaptureGroup>());
  // The table marks this row as a lone feature, added directly with add.
  set.add(std::make_unique<RookDefense>());
  set.addSendOff(std::make_unique<SendOffGroup>());
  set.add(std::make_unique<PinGroup>());
  set.add(std::make_unique<KingEscapeGroup>());
  set.add(std::make_unique<EscapePinGroup>());
}

}  // namespace

StandardFeatureSet::StandardFeatureSet(bool allowLoadFailure) {
  registerGroups(*this);
  // Closes registration before any weights are read.
  addFinished();
  const std::string directory = dataDirectory();
  // With allowLoadFailure true a failed load passes silently here; otherwise loadFailure()
  // supplies the reason in the exception text.
  if (!tryLoad(directory) && !allowLoadFailure) {
    std::cerr << "error: unable to load rating from " << directory << std::flush;
    throw std::runtime_error("load failed " + directory + ": " + loadFailure());
  }
}

const StandardFeatureSet& StandardFeatureSet::instance() {
  // A function-local static: it is built on the first call, and a build that throws is tried again
  // on the next call.
  static const StandardFeatureSet set(false);
  return set;
}

std::string StandardFeatureSet::dataDirectory() { return LibraryConfig::dataDirectory() + "/rating"; }

}  // namespace zuk::rating
