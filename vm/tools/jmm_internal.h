// The management interface's pieces shared between its files: the slots of the table, each
// called by a management native in native state with the calling thread as env.
#pragma once

#include <jmm.h>

// Throws UnsupportedOperationException with the text, as a JNI function would.
void tarvosaJMM_throwUnsupported(JNIEnv* env, const char* text);

// Threads (jmm_threads.cpp).
jint JNICALL tarvosaJMM_GetThreadInfo(JNIEnv* env, jlongArray ids, jint maxDepth,
                                      jobjectArray infoArray);
jobjectArray JNICALL tarvosaJMM_DumpThreadsMaxDepth(JNIEnv* env, jlongArray ids,
                                                    jboolean lockedMonitors,
                                                    jboolean lockedSynchronizers, jint maxDepth);
jobjectArray JNICALL tarvosaJMM_DumpThreads(JNIEnv* env, jlongArray ids, jboolean lockedMonitors,
                                            jboolean lockedSynchronizers);

// Memory (jmm_memory.cpp).
jobjectArray JNICALL tarvosaJMM_GetMemoryPools(JNIEnv* env, jobject manager);
jobjectArray JNICALL tarvosaJMM_GetMemoryManagers(JNIEnv* env, jobject pool);
jobject JNICALL tarvosaJMM_GetMemoryPoolUsage(JNIEnv* env, jobject pool);
jobject JNICALL tarvosaJMM_GetPeakMemoryPoolUsage(JNIEnv* env, jobject pool);
jobject JNICALL tarvosaJMM_GetPoolCollectionUsage(JNIEnv* env, jobject pool);
jobject JNICALL tarvosaJMM_GetMemoryUsage(JNIEnv* env, jboolean heap);
// The collector's completed cycles and the milliseconds spent in its work.
jlong tarvosaJMM_collectionCount(JNIEnv* env);
jlong tarvosaJMM_collectionMillis(JNIEnv* env);
