/* The platform toolkit of the debug agent, linked into the executable: its initialiser and
 * finaliser are called directly instead of being looked up in a loaded library. This header
 * stands before the fetched one on the agent's include path. */
#ifndef TARVOSA_JDWP_NPT_MD_H
#define TARVOSA_JDWP_NPT_MD_H

#include <errno.h>
#include <jvm_md.h>
#include <stdio.h>
#include <string.h>

#define NPT_LIBNAME "npt"

#define NPT_INITIALIZE(path, pnpt, version, options)                               \
  do {                                                                             \
    extern void JNICALL nptInitialize(NptEnv** npt, char* nptVersion, char* opts); \
    (void)(path);                                                                  \
    if ((pnpt) == NULL) NPT_ERROR("NptEnv* is NULL");                              \
    *(pnpt) = NULL;                                                                \
    nptInitialize((pnpt), (version), (options));                                   \
    if (*(pnpt) == NULL) NPT_ERROR("Cannot initialize NptEnv");                    \
    (*(pnpt))->libhandle = NULL;                                                   \
  } while (0)

#define NPT_TERMINATE(npt, options)                                 \
  do {                                                              \
    extern void JNICALL nptTerminate(NptEnv* npt_, char* options_); \
    if ((npt) == NULL) NPT_ERROR("NptEnv* is NULL");                \
    nptTerminate((npt), (options));                                 \
  } while (0)

#endif
