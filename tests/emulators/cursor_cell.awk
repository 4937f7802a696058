# Where a cell shows light: reads the pixels as "r g b" lines, row by row, of a crop of
# three cells side by side, each `cw` x `ch` pixels: the cell looked at and two blank
# ones. A pixel of the first cell is lit when one of its channels differs by more than a
# quarter of the range from the centre of the third cell, the blank background. Prints
# "count first last": how many pixels are lit and the first and last pixel rows that
# hold one (-1 -1 when none does).
{ pixel[NR - 1] = $0 }
END {
  split(pixel[int(ch / 2) * 3 * cw + int(2.5 * cw)], background, " ")
  count = 0
  first = last = -1
  for (y = 0; y < ch; y++) {
    for (x = 0; x < cw; x++) {
      if (!isLit(pixel[y * 3 * cw + x])) continue
      count++
      if (first < 0) first = y
      last = y
    }
  }
  print count, first, last
}
function isLit(rgb,   channel, i, difference) {
  split(rgb, channel, " ")
  for (i = 1; i <= 3; i++) {
    difference = channel[i] - background[i]
    if (difference > 64 || difference < -64) return 1
  }
  return 0
}
