// Natives of com.orvel.tarvosa.lang.Profile: this build keeps no profile, so each does nothing.
#include "tarvosa/thread.h"

// Accepts the profiling requests of the Java side and ignores their arguments, so callers need not
// ask first whether a profile exists. No state is read or changed, and calls may come in any
// order.
extern "C" void Tar_com_orvel_tarvosa_lang_Profile_dumpProfileData(TarvosaThreadContext* ct,
                                                                   TarvosaObject file) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(file);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Profile_dumpProfileDataViaNet(TarvosaThreadContext* ct,
                                                                         int32_t port) {
  TARVOSA_UNUSED(ct);
  TARVOSA_UNUSED(port);
}

extern "C" void Tar_com_orvel_tarvosa_lang_Profile_resetProfileData(TarvosaThreadContext* ct) {
  TARVOSA_UNUSED(ct);
}

// Defines one native that takes an on/off flag and ignores it; the argument becomes the tail of
// the exported function name, so it must match the Java method.
#define TARVOSA_PROFILE_SWITCH(name)                                                  \
  extern "C" void Tar_com_orvel_tarvosa_lang_Profile_##name(TarvosaThreadContext* ct, \
                                                            int32_t on) {             \
    TARVOSA_UNUSED(ct);                                                               \
    TARVOSA_UNUSED(on);                                                               \
  }
TARVOSA_PROFILE_SWITCH(profileMemory)
TARVOSA_PROFILE_SWITCH(profileSpeed)
TARVOSA_PROFILE_SWITCH(dumpProfileAtTerminationOfVM)
TARVOSA_PROFILE_SWITCH(forceDumpAtTerminationOfVM)
#undef TARVOSA_PROFILE_SWITCH
