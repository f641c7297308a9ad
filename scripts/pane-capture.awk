# Turns `tmux capture-pane -p -e -N` of a pane into the text of a stored capture: the
# size, the cursor, the glyph of every cell, and the colours of every cell as a DOS
# attribute byte (pane-cells.awk, which runs with this: awk -f pane-cells.awk -f
# pane-capture.awk), each written as a letter that the legend below resolves.
#
# Variables: columns, rows; cursor ("X Y", 0-based, as tmux gives it); masks
# ("ROW:FIRST-LAST,..." of 1-based cells whose glyph is written "?": what changes from
# run to run, such as today's date).
function letter(attr) {
  if (!(attr in letters)) {
    letters[attr] = substr(alphabet, ++used, 1)
    order[used] = attr
  }
  return letters[attr]
}
BEGIN {
  alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
  n = split(masks, m, ",")
  for (i = 1; i <= n; i++) {
    split(m[i], rc, ":")
    split(rc[2], span, "-")
    for (c = span[1] + 0; c <= span[2] + 0; c++) masked[rc[1] + 0, c] = 1
  }
}
{
  row++
  glyphs[row] = ""; colours[row] = ""
  count = split_cells($0)
  for (k = 1; k <= count; k++) {
    glyphs[row] = glyphs[row] ((row, k) in masked ? "?" : glyph_at[k])
    colours[row] = colours[row] attr_at[k]
  }
  # A cell never drawn is a blank in the normal colours.
  for (; count < columns; count++) { glyphs[row] = glyphs[row] " "; colours[row] = colours[row] "07" }
}
END {
  for (row++; row <= rows; row++) {
    glyphs[row] = sprintf("%" columns "s", "")
    colours[row] = ""
    for (c = 0; c < columns; c++) colours[row] = colours[row] "07"
  }
  split(cursor, xy, " ")
  print "size " columns " " rows
  print "cursor " xy[1] + 1 " " xy[2] + 1
  print "glyphs"
  for (r = 1; r <= rows; r++) print "|" glyphs[r] "|"
  print "colours"
  for (r = 1; r <= rows; r++) {
    text = ""
    for (c = 1; c <= length(colours[r]); c += 2) text = text letter(substr(colours[r], c, 2))
    print "|" text "|"
  }
  print "legend"
  for (k = 1; k <= used; k++) print substr(alphabet, k, 1) " " order[k]
}
