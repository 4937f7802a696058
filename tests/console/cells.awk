# The colours of a screenshot of the VGA text screen, one cell at a time. Reads the
# pixels as "r g b" lines (decimal), row by row, of an image `width` pixels wide with
# cells of `cw` x `ch` pixels. For the screen row `row`, prints the distinct
# "foreground/background" pairs (rrggbb hex) of its cells that show a glyph, sorted,
# on one line ("blank" when none does); with `column` given too, prints instead
# "first last": the first and last pixel rows of that cell that hold a pixel other
# than its background ("-1 -1" when none does), where the cursor of a blank cell shows.
# A cell's background is its most frequent colour, its foreground the next.
{
  x = (NR - 1) % width
  y = int((NR - 1) / width)
  if (y < (row - 1) * ch) next
  if (y >= row * ch) exit
  cell = int(x / cw)
  if (column != "" && cell != column - 1) next
  colour = sprintf("%02x%02x%02x", $1, $2, $3)
  count[cell, colour]++
  seen[cell, colour] = 1
  pixelColour[cell, y - (row - 1) * ch, x % cw] = colour
}
END {
  cells = int(width / cw)
  for (c = 0; c < cells; c++) {
    back = ""; fore = ""
    for (key in seen) {
      split(key, part, SUBSEP)
      if (part[1] != c) continue
      if (back == "" || count[c, part[2]] > count[c, back]) back = part[2]
    }
    for (key in seen) {
      split(key, part, SUBSEP)
      if (part[1] != c || part[2] == back) continue
      if (fore == "" || count[c, part[2]] > count[c, fore]) fore = part[2]
    }
    background[c] = back
    foreground[c] = fore
  }
  if (column != "") {
    c = column - 1; first = last = -1
    for (py = 0; py < ch; py++) {
      for (px = 0; px < cw; px++) {
        if (pixelColour[c, py, px] == background[c]) continue
        if (first < 0) first = py
        last = py
      }
    }
    print first, last
    exit
  }
  line = ""
  for (c = 0; c < cells; c++) {
    if (foreground[c] == "") continue
    pair = foreground[c] "/" background[c]
    if (pair in listed) continue
    listed[pair] = 1
    pairs[++n] = pair
  }
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (pairs[j] < pairs[i]) { t = pairs[i]; pairs[i] = pairs[j]; pairs[j] = t }
  for (i = 1; i <= n; i++) line = line (i > 1 ? " " : "") pairs[i]
  print (n == 0 ? "blank" : line)
}
