# The title bar in a screenshot of the program's screen: its top row is red from the
# first column to the last, and nothing above it is. Reads the pixels as "r g b" lines,
# row by row, of an image `width` pixels wide; prints "left top width height" of the
# first band of rows that hold red pixels, or nothing when there is none. Red is a
# colour whose red exceeds both green and blue clearly, which the orange yellows of some
# palettes (the bar's text among them) do not.
{
  x = (NR - 1) % width
  y = int((NR - 1) / width)
}
y != row {
  if (found && !redInRow) exit
  row = y
  redInRow = 0
}
$1 - ($2 > $3 ? $2 : $3) > 80 {
  if (!found || x < left) left = x
  if (!found || x > right) right = x
  if (!found) top = y
  bottom = y
  found = 1
  redInRow = 1
}
END {
  if (found) print left, top, right - left + 1, bottom - top + 1
}
