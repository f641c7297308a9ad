# The cells of a row of `tmux capture-pane -e`, for the scripts that read panes back
# (pane-capture.awk, wine-screen-check.sh; awk -f pane-cells.awk -f THEIRS):
# split_cells(line) puts each cell's glyph into glyph_at[1..n] and its colours into
# attr_at[1..n] and gives n. The colours are a DOS attribute byte in two hexadecimal
# digits (bits 0-3 the foreground, 4-6 the background, 7 blink): the terminal's own
# colours are light grey on black (07), as the console's normal colours are; a bold or
# bright foreground sets the intensity bit, and blink or a bright background (how the
# Windows console shows bit 7) sets bit 7. The colours in force go on from one row to
# the next, as capture-pane writes them. mawk reads bytes, so UTF-8 is taken apart
# here; every glyph is one column.
BEGIN {
  split("0 4 2 6 1 5 3 7", ansi_to_dos, " ")
  for (i = 0; i < 8; i++) dos[i] = ansi_to_dos[i + 1] + 0
  reset()
}
function reset() { fg = 7; bg = 0; bright = 0; blink = 0; bright_bg = 0 }
function apply(params,   p, n, k, v, c) {
  n = split(params, p, ";")
  if (n == 0) reset()
  for (k = 1; k <= n; k++) {
    v = p[k] + 0
    if (v == 0) reset()
    else if (v == 1) bright = 1
    else if (v == 22) bright = 0
    else if (v == 5) blink = 1
    else if (v == 25) blink = 0
    else if (v >= 30 && v <= 37) fg = dos[v - 30]
    else if (v == 39) fg = 7
    else if (v >= 40 && v <= 47) { bg = dos[v - 40]; bright_bg = 0 }
    else if (v == 49) { bg = 0; bright_bg = 0 }
    else if (v >= 90 && v <= 97) fg = dos[v - 90] + 8
    else if (v >= 100 && v <= 107) { bg = dos[v - 100]; bright_bg = 1 }
    else if ((v == 38 || v == 48) && k + 2 <= n && p[k + 1] == 5) {
      c = p[k + 2] + 0
      if (v == 38) fg = dos[c % 8] + (c >= 8 && c < 16 ? 8 : 0)
      else { bg = dos[c % 8]; bright_bg = c >= 8 && c < 16 }
      k += 2
    }
  }
}
function attribute() {
  a = (bright && fg < 8 ? fg + 8 : fg) + 16 * bg + (blink || bright_bg ? 128 : 0)
  return sprintf("%02X", a)
}
function split_cells(line,   size, i, j, ch, glyph, n) {
  size = length(line); i = 1; n = 0
  while (i <= size) {
    ch = substr(line, i, 1)
    if (ch == "\033" && substr(line, i + 1, 1) == "[") {
      j = i + 2
      while (j <= size && substr(line, j, 1) ~ /[0-9;]/) j++
      if (substr(line, j, 1) == "m") apply(substr(line, i + 2, j - i - 2))
      i = j + 1
      continue
    }
    glyph = ch
    for (i++; i <= size && substr(line, i, 1) >= "\200" && substr(line, i, 1) < "\300"; i++) glyph = glyph substr(line, i, 1)
    glyph_at[++n] = glyph
    attr_at[n] = attribute()
  }
  return n
}
