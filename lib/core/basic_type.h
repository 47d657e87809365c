#ifndef ZUK_CORE_BASIC_TYPE_H
#define ZUK_CORE_BASIC_TYPE_H

// The vocabulary of the library in one include.
#include "core/align16_new.h"
#include "core/direction.h"
#include "core/fixed_vector.h"
#include "core/move.h"
#include "core/no_more_memory.h"
#include "core/piece.h"
#include "core/piece_mask.h"
#include "core/piece_stand.h"
#include "core/piece_vector.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "core/ptypeo_square.h"

#endif
