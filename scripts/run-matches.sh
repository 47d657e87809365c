#!/usr/bin/env bash
# Plays the engine's evidence matches with build/tools/match, one run after another, and keeps
# every record, standard error and summary under the output folder (never in the repository).
#
#   scripts/run-matches.sh [--build DIR] [--engine PROGRAM] [--opponent PROGRAM] [--out DIR]
#                          [--parallel N] [--games N] [--max-moves N] [--main-time MS]
#                          [--openings FILE] [--list] [RUN...]
#
# --build     the build folder with dravik, tools/match, tools/stand_in_engine and data (build)
# --engine    the engine program under test (BUILD/dravik)
# --opponent  the baseline opponent of the "standin" run (BUILD/tools/stand_in_engine)
# --out       where the runs go, one folder each (/tmp/matches/<date and time>)
# --parallel  games played at once in a run (3); each game runs two engine processes
# --games     games of every run chosen, in place of each run's own number
# --max-moves the move cap of a game (256)
# --main-time main time in ms for each side in the byoyomi runs too (none: byoyomi alone)
# --openings  the starting positions, one "startpos|sfen ... [moves ...]" a line (the driver's own
#             short list when none given); each is played twice, colours swapped.
#             scripts/midgame-openings.txt holds middle-game starts
# --list      names the runs and what each plays, then ends
# RUN...      the runs to play, in that order (all of them, most telling first, when none given)
#
# Each engine of a run has a home of its own (HOME and the library's home) holding a copy of
# BUILD/data, so that engines never share an option file and the generated data are the build's.
# In pondering runs engine 1 ponders; its standard error then tells, for each answer, whether
# it came from a stored reply or was searched again, and the run's summary gains a table of
# both with the time from the opponent's move to "bestmove".
set -euo pipefail

build=build
engine=
opponent=
out=
parallel=3
games=
max_moves=256
main_time=
openings=
list=0
runs=()

die() {
  echo "run-matches: $*" >&2
  exit 2
}

while (($#)); do
  case "$1" in
    --build | --engine | --opponent | --out | --parallel | --games | --max-moves | --main-time | --openings)
      (($# >= 2)) || die "$1 needs a value"
      case "$1" in
        --build) build=$2 ;;
        --engine) engine=$2 ;;
        --opponent) opponent=$2 ;;
        --out) out=$2 ;;
        --parallel) parallel=$2 ;;
        --games) games=$2 ;;
        --max-moves) max_moves=$2 ;;
        --main-time) main_time=$2 ;;
        --openings) openings=$2 ;;
      esac
      shift 2
      ;;
    --list) list=1; shift ;;
    -*) die "unknown option $1" ;;
    *) runs+=("$1"); shift ;;
  esac
done

# name | games | driver arguments (engine 1 is the engine under test at its defaults)
RUN_TABLE=(
  "standin|20|--byoyomi 1000 --engine2 OPPONENT"
  "ponder-byo1|20|--byoyomi 1000 --ponder1"
  "depth10v6-byo1|40|--byoyomi 1000 --option1 LimitDepth=10 --option2 LimitDepth=6"
  "self-60s-inc1|20|--time 60000 --inc 1000"
  "self-byo1|20|--byoyomi 1000"
  "depth10v6-byo10|20|--byoyomi 10000 --option1 LimitDepth=10 --option2 LimitDepth=6"
  "hash300v1024|20|--byoyomi 1000 --option1 USI_Hash=300 --option2 USI_Hash=1024"
  "ponder-byo2|20|--byoyomi 2000 --ponder1"
)

if ((list)); then
  for row in "${RUN_TABLE[@]}"; do
    IFS='|' read -r name count arguments <<<"$row"
    printf '%-16s %3s games  %s\n' "$name" "$count" "$arguments"
  done
  exit 0
fi

for value in "$parallel" "$max_moves" ${games:+"$games"} ${main_time:+"$main_time"}; do
  [[ $value =~ ^[1-9][0-9]*$ ]] || die "not a positive whole number: $value"
done
build=$(cd "$build" 2>/dev/null && pwd) || die "no build folder $build"
engine=${engine:-$build/dravik}
opponent=${opponent:-$build/tools/stand_in_engine}
match=$build/tools/match
for program in "$match" "$engine" "$opponent"; do
  [[ -x $program ]] || die "no program $program (build it first)"
done
if [[ -n $openings ]]; then
  [[ -f $openings ]] || die "no openings file $openings"
  openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
fi
[[ -f $build/data/rating/statistics.txt ]] || die "no generated data in $build/data (build the learned_data target)"
out=${out:-/tmp/matches/$(date -u +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if ((${#runs[@]} == 0)); then
  for row in "${RUN_TABLE[@]}"; do runs+=("${row%%|*}"); done
fi
for run in "${runs[@]}"; do
  found=0
  for row in "${RUN_TABLE[@]}"; do [[ ${row%%|*} == "$run" ]] && found=1; done
  ((found)) || die "no run named $run (--list names them)"
done

# A home of the engine's own: its option file and a copy of the build's data.
make_home() {
  mkdir -p "$1"
  rm -rf "$1/data"
  cp -r "$build/data" "$1/data"
}

# For a pondering run: engine 1's answers from its standard error (a "search again" line before
# "sent: bestmove" means it searched anew, else the answer was a stored reply), joined in turn
# with the driver's think time of each answer (game-K.answers).
ponder_table() {
  local dir=$1
  for answers in "$dir"/game-*.answers; do
    local stem=${answers%.answers}
    awk -v stderr_file="$stem-engine1.stderr" '
      BEGIN {
        again = 0
        while ((getline line < stderr_file) > 0) {
          if (line ~ /^search again/) again = 1
          if (line ~ /^sent: bestmove/) { kind[++n] = again ? "searched" : "stored"; again = 0 }
        }
      }
      $1 !~ /^#/ && $2 == 1 { ++i; print (i == 1 ? "first" : kind[i]), $5 }
    ' "$answers"
  done | awk '
    { count[$1]++; sum[$1] += $2; if ($2 > top[$1]) top[$1] = $2 }
    END {
      printf "engine 1 answers by kind (the first of each game has nothing stored):\n"
      for (k in count) printf "  %-9s %5d answers, mean %5d ms from the opponent'"'"'s move to bestmove, largest %d ms\n", k, count[k], sum[k] / count[k], top[k]
      hits = count["stored"] + 0; misses = count["searched"] + 0
      if (hits + misses) printf "  hit rate %.1f %% (%d stored of %d after an opponent move)\n", 100 * hits / (hits + misses), hits, hits + misses
    }'
}

for run in "${runs[@]}"; do
  for row in "${RUN_TABLE[@]}"; do [[ ${row%%|*} == "$run" ]] && break; done
  IFS='|' read -r name count arguments <<<"$row"
  dir=$out/$name
  mkdir -p "$dir"
  make_home "$dir/home1"
  make_home "$dir/home2"
  engine2=$engine
  read -r -a words <<<"${arguments//OPPONENT/$opponent}"
  if [[ " ${words[*]} " == *" --engine2 "* ]]; then engine2=; fi
  if [[ -n $main_time && " ${words[*]} " != *" --time "* ]]; then words+=(--time "$main_time"); fi
  echo "== $name: ${games:-$count} games, $parallel at once, move cap $max_moves, ${words[*]}${openings:+, openings $openings}, in $dir ($(date -u +%H:%M:%S) UTC)"
  status=0
  started=$SECONDS
  "$match" --engine1 "$engine" ${engine2:+--engine2 "$engine2"} "${words[@]}" \
    --env1 HOME="$dir/home1" --env1 ZUK_HOME="$dir/home1" --env1 VELMORA_HOME="$dir/home1" \
    --env2 HOME="$dir/home2" --env2 ZUK_HOME="$dir/home2" --env2 VELMORA_HOME="$dir/home2" \
    ${openings:+--openings "$openings"} --games "${games:-$count}" --max-moves "$max_moves" --parallel "$parallel" --out "$dir" \
    >"$dir/summary.txt" 2>"$dir/driver.stderr" || status=$?
  if [[ " ${words[*]} " == *" --ponder1 "* ]]; then ponder_table "$dir" >>"$dir/summary.txt"; fi
  sed -n '/^games /,$p' "$dir/summary.txt"
  echo "($((SECONDS - started)) s)"
  ((status == 0)) || echo "run-matches: the driver ended with status $status (see $dir/driver.stderr)" >&2
done
