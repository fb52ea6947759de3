// Generic invoke adapters of the VM's own natives: one per shape of arguments and result, each
// moving the Java arguments off the stack into a call of the method's code entry.
#pragma once

#include "tarvosa/types.h"

struct TarvosaThreadContext;

// The shapes: argument letters (L reference, I int-like, J long, F float, D double; 0 for none),
// an underscore, and the result letter (V for none).
// clang-format off
#define TARVOSA_INVOKE_ADAPTER_SHAPES(X) \
  X(0_I) X(0_J) X(0_L) X(0_V) X(D_I) X(D_J) X(F_I) X(I_F) X(I_I) X(I_J) X(I_L) X(I_V) X(II_I) X(IJ_J) \
  X(IL_I) X(IL_L) X(IL_V) X(ILIII_I) X(J_D) X(J_F) X(J_I) X(J_J) X(J_V) X(JD_V) X(JF_V) X(JI_J) \
  X(JI_V) X(JIJ_J) X(JJ_I) X(JJ_J) X(JJ_V) \
  X(JL_J) X(JL_V) X(JLL_V) X(L_I) X(L_J) X(L_L) X(L_V) X(LD_V) X(LF_V) X(LI_D) X(LI_F) \
  X(LI_I) X(LI_J) X(LI_L) X(LI_V) X(LID_V) X(LIF_V) X(LII_I) X(LII_V) X(LIIII_V) X(LIJ_V) \
  X(LIL_V) X(LILI_I) X(LILI_L) X(LILII_V) X(LJ_D) X(LJ_F) X(LJ_I) X(LJ_J) X(LJ_V) X(LJD_V) \
  X(LJF_V) X(LJI_V) X(LJJ_J) X(LJJ_V) X(LL_I) X(LL_J) X(LL_L) X(LL_V) X(LLI_D) X(LLI_F) \
  X(LLI_I) X(LLI_J) X(LLI_L) X(LLII_L) X(LLIIJ_L) X(LLIILI_L) X(LLJ_D) X(LLJ_F) X(LLJ_I) \
  X(LLJ_J) X(LLJ_L) X(LLJD_V) X(LLJF_V) X(LLJI_V) X(LLJII_I) X(LLJJ_V) X(LLJJI_V) X(LLJJJ_I) \
  X(LLJL_V) X(LLJLJJ_V) X(LLJLL_I) X(LLL_L) X(LLL_V) X(LLLIIL_L) X(LLLIILL_L) X(LLLILIL_I) \
  X(LLLL_L)
// clang-format on

// tarvosaInvoke_adapter_<shape>(ct, method): the arguments lie on the top of the Java stack; the
// result replaces them. The code-entry word holds the native: (ct, arguments...) -> result.
#define TARVOSA_DECLARE_INVOKE_ADAPTER(shape) \
  void tarvosaInvoke_adapter_##shape(TarvosaThreadContext* ct, TarvosaObject method);
TARVOSA_INVOKE_ADAPTER_SHAPES(TARVOSA_DECLARE_INVOKE_ADAPTER)
#undef TARVOSA_DECLARE_INVOKE_ADAPTER
