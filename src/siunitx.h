// siunitx: numbers (\num), units (\si, \unit), quantities (\SI, \qty),
// ranges and lists, angles (\ang), and the options of \sisetup and of each
// command that change what is printed (rounding, the per mode).
#pragma once

// The codes of the siunitx commands' table entries: \num, \si and \unit,
// \SI and \qty, \numrange, \SIrange and \qtyrange, \numlist, \SIlist and
// \qtylist, \ang.
namespace si {
enum Code : int {
  kNumber = 1, kUnit, kQuantity, kNumberRange, kQuantityRange, kNumberList, kQuantityList, kAngle,
};
}  // namespace si
// A number, unit, quantity, range, list or angle, by si::Code.
void CmdSiunitx(int code);
// \sisetup{options}
void CmdSisetup(int code);
// \DeclareSIUnit[options]{\name}{symbol}
void CmdDeclareSIUnit(int code);
