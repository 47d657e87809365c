#!/usr/bin/env bash
# Plants single includes in a small library tree and checks that scripts/check-layers.sh accepts
# the ones that follow the layer order and rejects, naming file and line, the ones that do not.
set -euo pipefail

checker="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0

# One case: the including file, the header it includes, and "pass" or the text the checker's
# report must contain.
check_case() {
  local includer="$1" target="$2" expected="$3" tree="$work/lib" output status
  rm -rf "$tree"
  mkdir -p "$tree/core" "$tree/$(dirname "$includer")"
  printf '#ifndef X\n#define X\n#include "core/player.h"\n\n#include "%s"\n#endif\n' "$target" >"$tree/$includer"
  : >"$tree/core/player.h"
  set +e
  output="$("$checker" "$tree" 2>&1)"
  status=$?
  set -e
  if [ "$expected" = pass ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $includer -> $target should pass, got:"$'\n'"$output"
      failures=$((failures + 1))
    fi
  elif [ "$status" -ne 1 ] || [[ "$output" != *"lib/$includer:5: includes \"$target\""* ]] ||
    [[ "$output" != *"$expected"* ]]; then
    echo "FAIL: $includer -> $target should be reported with \"$expected\", got status $status:"$'\n'"$output"
    failures=$((failures + 1))
  fi
}

cases=(
  # includer                          included header                      expected
  "state/simple_state.cc              core/piece.h                          pass"
  "state/simple_state.cc              state/effect_set.h                    pass"
  "rating/feature.h                   checkmate/dfpn.h                      pass"
  "rating/feature.h                   eval/ml/weights.h                     pass"
  "eval/ml/open_mid_ending_eval.h     eval/progress_eval.h                  pass"
  "search/search_state.h              game/game_state.h                     pass"
  "game/game_state.h                  record/usi.h                          pass"
  "game_playing/search_player.h       search/alpha_beta2.h                  pass"
  "game_playing/search_player.h       game/computer_player.h                pass"
  "startup/global_tables.cc           eval/ml/weights.h                     pass"
  "core/hash_key.cc                   state/simple_state.h                  state lies above core"
  "state/king_area_tables.cc          eval/centering_5x3_table.h            eval lies above state"
  "move_generation/all_moves.cc       search/exchange_helpers.h             search lies above move_generation"
  "eval/progress_eval.h               eval/ml/weights.h                     eval/ml lies above eval"
  "misc/non_block_delete.h            state/simple_state.h                  state lies above misc"
  "game/game_state.h                  search/search_state.h                 search lies above game"
  "game/computer_player.h             game_playing/search_player.h          game_playing lies above game"
  "search/search_state.h              game_playing/search_player.h          game_playing lies above search"
  "eval/ml/weights.cc                 startup/global_tables.h               startup lies above eval/ml"
  "record/usi.cc                      usi/options.h                         never includes the front end"
  "record/usi.cc                      tools/make_book.h                     a folder that is in no layer"
)
for row in "${cases[@]}"; do
  read -r includer target expected <<<"$row"
  check_case "$includer" "$target" "$expected"
done

# A file in a folder that is no layer is reported, not skipped.
rm -rf "$work/lib" && mkdir -p "$work/lib/extras" && : >"$work/lib/extras/a.h"
if "$checker" "$work/lib" >/dev/null 2>&1; then
  echo "FAIL: a file outside every layer passed"
  failures=$((failures + 1))
fi

# The library as it stands follows the order.
if ! "$checker" >/dev/null; then
  echo "FAIL: the library itself has includes against the layer order"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "check-layers-test: $failures case(s) failed"
  exit 1
fi
echo "check-layers-test: every case passed"
