# The benchmark's peer: the three ranking-table line layouts merged by owner
# and scored with the built-in formula (credits above 2000 divided by 10,
# plus 10 a bout, 10 a win and 50 a grade step), one line per owner at the
# end. It does less than piyomaru (no corrections, no name fitting, no quoted
# records, no sort, no table), so its time is a floor for a plain script.
# Byte columns are 0-based in the comments and 1-based in substr; run it with
# mawk (bytes, not characters) over Shift-JIS files with CR LF line ends.

BEGIN { RS = "\r?\n"; GRADES = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" }

function at(c) { return substr($0, c + 1, 1) }
function digit(c) { return at(c) ~ /[0-9]/ }
function digitOrSpace(c) { return at(c) ~ /[0-9 ]/ }
function figure(c, n) { return substr($0, c + 1, n) + 0 }
function owner(c, n,    s) { s = substr($0, c + 1, n); sub(/ +$/, "", s); return s }

function keep(name, bouts, wins, grade, credits,    g) {
  g = credits - 2000
  if (g < 0) g = 0
  score[name] = int(g / 10 + bouts * 10 + wins * 10 + grade * 50)
}

length($0) >= 79 && at(0) == "|" && at(4) == "|" && at(21) == "|" && at(40) == "|" && at(59) == "|" &&
    at(67) == "|" && at(73) == "|" && at(78) == "|" && digitOrSpace(60) && digit(61) && at(62) == "-" &&
    digitOrSpace(63) && digit(64) && at(65) == "-" && digitOrSpace(68) && digitOrSpace(69) && digit(70) &&
    digit(71) && digit(72) {
  keep(owner(5, 16), figure(60, 2), figure(63, 2), index(GRADES, at(66)) - 1, figure(68, 5))
  next
}

length($0) >= 71 && at(0) == "|" && at(4) == "|" && at(19) == "|" && at(36) == "|" && at(53) == "|" &&
    at(64) == "|" && at(70) == "|" && digit(56) && digit(59) && digit(61) && digit(67) && digit(68) &&
    digit(69) {
  keep(owner(5, 14), figure(54, 3), figure(57, 3), figure(60, 2), figure(65, 5))
  next
}

length($0) >= 71 && at(16) == "|" && at(33) == "|" && at(50) == "|" && at(62) == "|" && at(70) == "|" &&
    digit(53) && at(54) == "-" && digit(57) && at(58) == "-" && digit(61) && digit(69) {
  keep(owner(0, 16), figure(51, 3), figure(55, 3), figure(59, 3), figure(63, 7))
}

END { for (name in score) print name, score[name] }
