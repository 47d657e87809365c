/*
 * Turns move ratings into costs in units of the search limit, where a lower cost marks a likelier
 * move. The single-move costs rate one move exactly, then read a low-rating table chosen by the
 * caller up to 999, or the progress-class row of COST_BY_RATING_CLASS above it. generateLogProb
 * instead takes the whole rated list and gives each move the cheapest of up to three table costs
 * whose threshold the limit reaches: by rank, by rating class and by distance below the best move.
 * A move none of them allows costs limit + 1.
 */
#include "rating/feature_set.h"

#include "rating/move_rating_context.h"

#include <algorithm>

namespace zuk::rating {

namespace {

// Every table has one row per progress class, so context.progressClass() must lie in 0..ROWS-1 for
// each lookup.
constexpr int ROWS = MoveRatingContext::PROGRESS_CLASSES;

// Costs of single moves rated up to 999, by rating / 100 (negative ratings take entry 0).
constexpr int LOW_RATING_COST[10] = {356, 337, 296, 262, 230, 200, 171, 148, 132, 120};
// Same layout as LOW_RATING_COST, for the king-escape and take-back costs.
constexpr int LOW_RATING_COST_KING_ESCAPE[10] = {203, 201, 199, 188, 181, 169, 159, 147, 136, 122};
constexpr int LOW_RATING_COST_TAKE_BACK[10] = {223, 204, 208, 190, 159, 137, 124, 110, 100, 89};

// By progress class and rating class.
constexpr int COST_BY_RATING_CLASS[ROWS][18] = {
    {263, 271, 274, 270, 278, 253, 235, 201, 171, 151, 111, 95, 83, 76, 78, 65, 71, 61},
    {330, 334, 328, 316, 312, 304, 284, 256, 218, 188, 159, 136, 113, 103, 92, 87, 82, 71},
    {377, 374, 376, 368, 356, 337, 311, 278, 246, 203, 175, 146, 131, 118, 107, 96, 81, 65},
    {415, 424, 406, 396, 376, 345, 315, 276, 243, 211, 179, 155, 138, 121, 110, 91, 80, 62},
    {423, 422, 433, 423, 405, 381, 341, 313, 276, 243, 210, 182, 158, 142, 123, 104, 85, 73},
    {442, 451, 448, 437, 417, 395, 364, 333, 297, 267, 234, 202, 178, 158, 133, 107, 91, 76},
    {446, 447, 455, 439, 427, 402, 373, 339, 307, 274, 242, 212, 188, 162, 133, 111, 92, 75},
    {467, 468, 469, 453, 433, 412, 389, 365, 334, 301, 268, 236, 205, 177, 153, 131, 116, 101},
};

// The smallest limit at which a cost applies, and the cost, by progress class and rank group.
constexpr int RANK_THRESHOLDS[ROWS][20] = {
    {262, 445, 584, 685, 788, 890, 982, 1067, 1120, 1148, 1137, 1156, 1182, 1231, 1259, 1343, 1352, 1359, 1359, 1359},
    {265, 456, 577, 665, 745, 809, 874, 938, 997, 1061, 1088, 1154, 1179, 1231, 1259, 1343, 1352, 1359, 1359, 1359},
    {260, 467, 596, 680, 751, 807, 872, 908, 951, 1003, 1054, 1072, 1117, 1168, 1198, 1188, 1267, 1259, 1311, 1344},
    {261, 467, 599, 688, 747, 810, 861, 914, 948, 975, 1008, 1055, 1092, 1084, 1142, 1189, 1214, 1254, 1231, 1258},
    {264, 463, 595, 679, 746, 808, 844, 885, 933, 973, 987, 1049, 1048, 1068, 1115, 1151, 1184, 1191, 1209, 1233},
    {268, 459, 588, 673, 732, 788, 840, 887, 910, 950, 989, 1022, 1059, 1078, 1088, 1144, 1144, 1180, 1201, 1216},
    {271, 459, 587, 664, 727, 771, 835, 866, 899, 942, 984, 1006, 1037, 1069, 1105, 1114, 1134, 1173, 1188, 1186},
    {272, 458, 581, 661, 725, 773, 824, 863, 902, 940, 966, 1005, 1023, 1047, 1074, 1113, 1145, 1163, 1193, 1214},
};
// Entry k pairs with RANK_THRESHOLDS[row][k]; rank group k covers ranks 4k..4k+3, and the last
// group every rank from 76 on.
constexpr int COST_BY_RANK[ROWS][20] = {
    {186, 213, 243, 247, 249, 255, 252, 258, 263, 269, 267, 279, 295, 295, 295, 295, 295, 295, 295, 295},
    {191, 245, 283, 300, 313, 315, 319, 323, 326, 339, 321, 347, 334, 346, 328, 368, 328, 328, 328, 328},
    {183, 250, 304, 328, 346, 352, 373, 366, 365, 379, 396, 379, 392, 416, 420, 374, 423, 378, 395, 399},
    {184, 253, 312, 346, 358, 378, 389, 407, 409, 403, 404, 421, 432, 395, 421, 444, 444, 461, 411, 408},
    {190, 256, 319, 350, 373, 397, 397, 403, 420, 431, 415, 450, 424, 416, 436, 447, 456, 439, 429, 428},
    {197, 262, 324, 357, 374, 390, 407, 423, 415, 425, 436, 444, 458, 455, 439, 474, 451, 466, 464, 457},
    {202, 268, 332, 360, 381, 386, 416, 416, 418, 433, 447, 446, 452, 462, 479, 468, 467, 486, 483, 459},
    {205, 270, 330, 361, 383, 394, 410, 418, 427, 438, 438, 452, 446, 445, 447, 463, 475, 472, 483, 485},
};

// By progress class and rating class; the costs are COST_BY_RATING_CLASS.
constexpr int RATING_CLASS_THRESHOLDS[ROWS][18] = {
    {978, 880, 786, 676, 586, 475, 383, 302, 239, 208, 167, 153, 134, 127, 126, 100, 100, 82},
    {1020, 935, 836, 730, 634, 549, 472, 412, 351, 312, 269, 232, 190, 167, 143, 127, 112, 95},
    {1095, 998, 910, 810, 715, 623, 543, 471, 407, 338, 291, 246, 216, 189, 160, 140, 115, 90},
    {1106, 1031, 929, 829, 730, 635, 551, 469, 402, 341, 290, 249, 217, 186, 159, 127, 108, 85},
    {1185, 1092, 1011, 913, 811, 717, 617, 538, 459, 391, 331, 285, 242, 210, 176, 143, 114, 96},
    {1224, 1150, 1058, 957, 853, 755, 658, 573, 493, 424, 363, 308, 262, 223, 181, 142, 116, 96},
    {1224, 1134, 1057, 953, 857, 759, 666, 579, 501, 432, 373, 315, 267, 220, 178, 141, 115, 93},
    {1296, 1201, 1115, 1009, 904, 807, 717, 638, 563, 492, 425, 363, 305, 254, 210, 172, 145, 123},
};

// By progress class and distance class (how far below the best move's rating).
constexpr int DISTANCE_THRESHOLDS[ROWS][15] = {
    {214, 285, 357, 442, 520, 596, 669, 742, 816, 881, 928, 972, 1045, 1079, 1143},
    {237, 302, 374, 442, 519, 595, 662, 731, 799, 870, 925, 994, 1031, 1112, 1159},
    {230, 294, 367, 442, 517, 595, 675, 746, 815, 884, 951, 1012, 1060, 1149, 1185},
    {224, 292, 361, 441, 524, 602, 682, 758, 833, 904, 964, 1028, 1105, 1164, 1223},
    {231, 295, 369, 449, 525, 611, 692, 771, 839, 922, 985, 1041, 1094, 1150, 1239},
    {235, 301, 370, 450, 532, 616, 690, 769, 851, 920, 991, 1054, 1100, 1194, 1217},
    {240, 300, 373, 448, 527, 607, 693, 768, 845, 919, 981, 1066, 1094, 1191, 1218},
    {233, 294, 364, 435, 511, 591, 674, 753, 832, 917, 993, 1065, 1157, 1224, 1300},
};
// Entry d pairs with DISTANCE_THRESHOLDS[row][d]; a distance of 230 below the best falls in class
// 2, and 1400 or more in class 14.
constexpr int COST_BY_DISTANCE[ROWS][15] = {
    {193, 220, 235, 249, 256, 263, 268, 274, 279, 284, 283, 279, 292, 267, 272},
    {220, 243, 263, 273, 287, 300, 306, 308, 317, 325, 328, 339, 319, 336, 323},
    {215, 242, 267, 287, 302, 314, 329, 340, 347, 360, 367, 364, 349, 387, 374},
    {209, 243, 267, 293, 317, 332, 347, 360, 372, 383, 387, 387, 395, 398, 405},
    {216, 244, 276, 303, 322, 344, 360, 374, 378, 397, 405, 414, 408, 400, 424},
    {220, 251, 278, 307, 331, 355, 365, 381, 398, 406, 418, 423, 414, 433, 403},
    {226, 254, 284, 311, 336, 354, 378, 390, 408, 418, 420, 448, 414, 446, 408},
    {219, 250, 283, 310, 333, 356, 377, 391, 403, 417, 426, 426, 440, 445, 452},
};

// Ratings below -400 count as -400 in the classes.
int ratingClass(int rating) { return std::min((std::max(rating, -400) + 400) / 100, 17); }
// Best 900 and rating 600 give (900 - 600) / 100 = 3; both are clamped at -400 first, so two very
// low ratings have distance 0.
int distanceClass(int best, int rating) { return std::min((std::max(best, -400) - std::max(rating, -400)) / 100, 14); }
// Rank 9 gives group 2; ranks 76 and beyond all give 19.
int rankGroup(int rank) { return std::min(rank / 4, 19); }

int singleMoveCost(const FeatureSet& set, const state::NumEffectState& state, const MoveRatingContext& context,
                   Move move, const int (&lowRatingCost)[10]) {
  const int rating = set.rate(state, FeatureSet::isInCheck(state), context, move).rating();
  // A rating of 345 reads entry 3, and -50 reads entry 0; with LOW_RATING_COST those cost 262 and
  // 356.
  if (rating <= 999) return lowRatingCost[std::max(rating, 0) / 100];
  // Above 999 the rating class is at least (1000 + 400) / 100 = 14, so single moves use only the
  // last four columns, and every rating of 1300 or more shares column 17.
  return COST_BY_RATING_CLASS[context.progressClass()][ratingClass(rating)];
}

}  // namespace

int FeatureSet::logProb(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const {
  return singleMoveCost(*this, state, context, move, LOW_RATING_COST);
}

int FeatureSet::logProbKingEscape(const state::NumEffectState& state, const MoveRatingContext& context,
                                  Move move) const {
  return singleMoveCost(*this, state, context, move, LOW_RATING_COST_KING_ESCAPE);
}

int FeatureSet::logProbTakeBack(const state::NumEffectState& state, const MoveRatingContext& context, Move move) const {
  return singleMoveCost(*this, state, context, move, LOW_RATING_COST_TAKE_BACK);
}

void FeatureSet::generateLogProb(const state::NumEffectState& state, const MoveRatingContext& context, int limit,
                                 LogProbVector& out, bool fullRating) const {
  RatedMoveVector rated;
  generateRating(state, context, limit, rated, fullRating);
  // Otherwise rated[0] is the best move, because generateRating appends best first.
  if (rated.empty()) return;
  const int row = context.progressClass();
  const int best = rated[0].rating();
  for (int i = 0; i < static_cast<int>(rated.size()); ++i) {
    const int rating = rated[i].rating();
    // limit + 1 marks a move no table affords; each rule below can only lower the cost.
    int cost = limit + 1;
    const int k = rankGroup(i);
    // In row 0 rank 5 is group 1, which at limit 445 or more costs 213; below that it stays limit
    // + 1. The first move costs a flat 100 once its threshold is reached.
    if (limit >= RANK_THRESHOLDS[row][k]) cost = i == 0 ? 100 : COST_BY_RANK[row][k];
    if (limit > 600) {
      const int c = ratingClass(rating);
      // Row 0 with rating 700 is class 11, threshold 153 and cost 95, so at limit 650 the rank
      // cost 213 falls to 95.
      if (limit >= RATING_CLASS_THRESHOLDS[row][c]) cost = std::min(cost, COST_BY_RATING_CLASS[row][c]);
    }
    if (i >= 1 && limit > 700 && fullRating) {
      const int d = distanceClass(best, rating);
      // The best move is skipped; row 0 with best 900 and rating 600 is class 3, which at limit
      // 800 or more offers 249, kept only if lower than the cost so far.
      if (limit >= DISTANCE_THRESHOLDS[row][d]) cost = std::min(cost, COST_BY_DISTANCE[row][d]);
    }
    out.pushBack(MoveLogProb(rated[i].move(), cost));
  }
}

}  // namespace zuk::rating
