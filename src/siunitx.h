// siunitx: numbers (\num), units (\si, \unit), quantities (\SI, \qty),
// ranges and lists, angles (\ang), and the options of \sisetup and of each
// command that change what is printed (rounding, the per mode).
#pragma once

// \num (1), \si and \unit (2), \SI and \qty (3), \numrange (4), \SIrange and
// \qtyrange (5), \numlist (6), \SIlist and \qtylist (7), \ang (8).
void CmdSiunitx(int code);
// \sisetup{options}
void CmdSisetup(int code);
// \DeclareSIUnit[options]{\name}{symbol}
void CmdDeclareSIUnit(int code);
