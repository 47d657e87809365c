#!/usr/bin/env bash
# Fails when a file of the library includes a header of a folder above its own in the layer
# order below, so that each layer can be built and understood with only the layers beneath it.
#
# usage: scripts/check-layers.sh [LIBRARY_DIR]      (default: lib/ of this checkout)
#
# Includes are read from the quoted #include lines ("folder/file.h"); an include without a folder
# names a file of the includer's own folder. The front end (usi/) sits above every library layer
# and no library file may include it.
set -euo pipefail

lib_dir="${1:-$(cd "$(dirname "$0")/.." && pwd)/lib}"
lib_dir="${lib_dir%/}"

# The layers, lowest first: one folder each. A file may include its own layer and any layer
# listed before it.
LAYERS=(
  core
  misc
  state
  move_generation
  record
  game
  eval
  eval/ml
  checkmate
  rating
  search
  game_playing
  startup
)

declare -A rank_of_layer
for i in "${!LAYERS[@]}"; do rank_of_layer[${LAYERS[$i]}]=$i; done

# The layer of a library path ("eval/ml/x.h") into `layer`: its folder, or the nearest
# enclosing folder that is a layer; empty for a path outside every layer.
layer_of() {
  local path="$1" dir
  layer=""
  dir="${path%/*}"
  [ "$dir" = "$path" ] && return 0
  while [ -n "$dir" ]; do
    if [ -n "${rank_of_layer[$dir]:-}" ]; then
      layer="$dir"
      return 0
    fi
    [ "${dir%/*}" = "$dir" ] && break
    dir="${dir%/*}"
  done
}

if [ ! -d "$lib_dir" ]; then
  echo "check-layers: no library folder $lib_dir" >&2
  exit 2
fi

violations=0
files=0
report() {
  echo "$1" >&2
  violations=$((violations + 1))
}

# Only the quoted include lines are read, all files at once: a line-by-line read in the shell is
# slow on a loaded machine.
declare -A file_layer
while IFS= read -r -d '' file; do
  files=$((files + 1))
  rel="${file#"$lib_dir"/}"
  layer_of "$rel"
  file_layer[$rel]="$layer"
  [ -n "$layer" ] || report "lib/$rel: the folder is in no layer (add it to LAYERS in scripts/check-layers.sh)"
done < <(find "$lib_dir" -type f \( -name '*.h' -o -name '*.cc' \) -print0 | sort -z)

while IFS= read -r match; do
  file="${match%%:*}"
  rest="${match#*:}"
  line_number="${rest%%:*}"
  line="${rest#*:}"
  rel="${file#"$lib_dir"/}"
  from="${file_layer[$rel]:-}"
  [ -n "$from" ] || continue
  [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  target="${BASH_REMATCH[1]}"
  [[ "$target" == */* ]] || continue
  where="lib/$rel:$line_number: includes \"$target\""
  if [[ "$target" == usi/* ]]; then
    report "$where: the library never includes the front end"
    continue
  fi
  layer_of "$target"
  to="$layer"
  if [ -z "$to" ]; then
    report "$where: a folder that is in no layer"
  elif [ "${rank_of_layer[$to]}" -gt "${rank_of_layer[$from]}" ]; then
    report "$where: $to lies above $from"
  fi
done < <(find "$lib_dir" -type f \( -name '*.h' -o -name '*.cc' \) -print0 | sort -z |
         xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

if [ "$violations" -ne 0 ]; then
  echo "check-layers: $violations include(s) against the layer order" >&2
  exit 1
fi
echo "check-layers: $files files, every include goes to its own layer or one below"
