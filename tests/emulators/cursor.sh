# shellcheck shell=bash
# Whether the cursor shows, and in which shape, from screenshots of the emulator's window
# (ImageMagick's import). The screen's grid is measured in a screenshot from the
# program's title bar, which fills its top row, so that borders, scroll bars and menus
# of any size count for nothing. Sourced by run_emulator.sh, after waits.sh.

cursorScripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ImageMagick 7 (Debian 13) names its tools as subcommands of magick and warns at the
# old names; ImageMagick 6 (Debian 12) has only the old names.
imageMagick() {  # tool, arguments
  if command -v magick >/dev/null; then magick "$@"; else "$@"; fi
}

# The pixels of the image $1 as "r g b" lines, row by row.
pixels() {
  imageMagick convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3
}

# Prints "left top cellWidth cellHeight" of the program's 80 x 25 grid in the window $1,
# from a screenshot saved as $2; fails when the title bar gives no such grid there.
measureGrid() {
  local window=$1 shot=$2 width height bar
  imageMagick import -window "$window" "$shot" 2>/dev/null || return 1
  read -r width height < <(imageMagick identify -format '%w %h' "$shot")
  read -r -a bar < <(pixels "$shot" | awk -v width="$width" -f "$cursorScripts/title_bar.awk")
  ((${#bar[@]} == 4 && bar[2] % 80 == 0 && bar[1] + 25 * bar[3] <= height)) || return 1
  echo "${bar[0]} ${bar[1]} $((bar[2] / 80)) ${bar[3]}"
}

# measureGrid, again until a screenshot shows the grid, up to WAIT_LIMIT: an emulator
# may draw a little after the program wrote.
waitForGrid() {
  local deadline=$((SECONDS + WAIT_LIMIT))
  until measureGrid "$@"; do
    ((SECONDS < deadline)) || return 1
  done
}

# What the cell at row $3, column $4 of the grid $2 (of measureGrid) in the window $1
# shows now: "count first last" of its lit pixels (cursor_cell.awk), measured against
# the blank two columns on. The crop is saved as $5.
cellLight() {
  local window=$1 row=$3 column=$4 crop=$5 left top width height
  read -r left top width height <<<"$2"
  local x=$((left + (column - 1) * width)) y=$((top + (row - 1) * height))
  imageMagick import -window "$window" -crop "$((3 * width))x$height+$x+$y" +repage \
    "$crop" 2>/dev/null || return 1
  pixels "$crop" | awk -v cw="$width" -v ch="$height" -f "$cursorScripts/cursor_cell.awk"
}

# Whether lit pixels from pixel row $2 down in a cell $1 pixels high make the shape $3:
# an underline lies in the lowest quarter of the cell, a block reaches its upper half.
isShape() {
  local height=$1 first=$2 shape=$3
  ((first >= 0)) || return 1
  case $shape in
    underline) ((4 * first >= 3 * height)) ;;
    block) ((2 * first < height)) ;;
    *) return 1 ;;
  esac
}

# Takes screenshots of the cell at row $3, column $4 until the cursor shows there in the
# shape $5, up to WAIT_LIMIT: it blinks, and the emulator may draw a new shape a little
# after the program asked for it. Prints what the last screenshot with lit pixels
# showed, if any did; the last crop is kept as $6.
waitForCursor() {
  local window=$1 grid=$2 row=$3 column=$4 shape=$5 crop=$6
  local deadline=$((SECONDS + WAIT_LIMIT)) light=() height seen="no lit pixels in the cell"
  height=$(awk '{print $4}' <<<"$grid")
  while ((SECONDS < deadline)); do
    read -r -a light < <(cellLight "$window" "$grid" "$row" "$column" "$crop")
    ((${#light[@]} == 3 && light[0] > 0)) || continue
    seen="${light[0]} lit pixels in rows ${light[1]} to ${light[2]} of 0 to $((height - 1))"
    if isShape "$height" "${light[1]}" "$shape"; then
      echo "$seen"
      return 0
    fi
  done
  echo "$seen"
  return 1
}

# Takes screenshots of the cell at row $3, column $4 of the grid $2 in the window $1
# until it shows lit pixels (a blinking cursor may be off), up to WAIT_LIMIT; prints
# "count first last" of cursor_cell.awk for the first that does. The crop is kept as $5.
waitForLitCell() {
  local window=$1 grid=$2 row=$3 column=$4 crop=$5 light=()
  local deadline=$((SECONDS + WAIT_LIMIT))
  while ((SECONDS < deadline)); do
    read -r -a light < <(cellLight "$window" "$grid" "$row" "$column" "$crop")
    if ((${#light[@]} == 3 && light[0] > 0)); then
      echo "${light[*]}"
      return 0
    fi
  done
  return 1
}

# Whether two looks at a cursor on a blank cell ("count first last") show one shape:
# the same first and last lit rows, within a pixel, and as many lit pixels within a
# fifth (a block, an underline and a bar differ in all of these). Whether it blinks
# the screenshots do not tell.
sameCursorLook() {
  local before after
  read -r -a before <<<"$1"
  read -r -a after <<<"$2"
  ((${#before[@]} == 3 && ${#after[@]} == 3)) || return 1
  local rows=$(((before[1] - after[1]) ** 2 + (before[2] - after[2]) ** 2))
  local counts=$((5 * (before[0] - after[0])))
  ((rows <= 2 && counts <= before[0] && -counts <= before[0]))
}
