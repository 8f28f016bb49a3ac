#include "equation.h"

#include "convert.h"


// Stand-in: replaced by the real module.

void CmdMath(int) {
  static int saved = MODE_HORIZONTAL;
  if (GetTexMode() == MODE_MATH) {
    SetTexMode(saved);
  } else {
    saved = GetTexMode() == MODE_VERTICAL ? MODE_HORIZONTAL : GetTexMode();
    SetTexMode(MODE_HORIZONTAL);
    SetTexMode(MODE_MATH);
  }
}
void CmdDisplayMath(int) {}
void CmdNonumber(int) {}
void CmdArray(int) {}
void CmdFraction(int) {}
void CmdRoot(int) {}
void CmdIntegral(int) {}
void CmdLeftRight(int) {}
void CmdSuperscript(int) {}
void CmdSubscript(int) {}
void ResetEquation() {}
