// The small entries: printing, symbol lookup, signals, version records and the lookup of
// optional entries.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jvm.h>
#include <math.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "tarvosa/signal_thread.h"

extern "C" {
void JDK_GetVersionInfo0(jdk_version_info* info, size_t info_size);
int JDK_InitJvmHandle();
void* JDK_FindJvmEntry(const char* name);
// The handler is a plain pointer because SIG_DFL and SIG_IGN, which are small constants, travel in
// it as well as function addresses.
jboolean JNICALL JVM_HandleSignal(jint sig, void* handler);
}

TEST(JvmPrint, SnprintfCutsAndReportsTruncation) {
  char buffer[4];
  memset(buffer, 'x', sizeof buffer);
  // Four bytes hold three characters and the terminator. Truncation answers -1, where C's snprintf
  // would answer 6, the length needed.
  EXPECT_EQ(jio_snprintf(buffer, sizeof buffer, "%s", "abcdef"), -1);
  EXPECT_STREQ(buffer, "abc");
  // "123" fills the buffer exactly with its terminator, so this is the longest text that is not
  // cut.
  EXPECT_EQ(jio_snprintf(buffer, sizeof buffer, "%d", 123), 3);
  EXPECT_STREQ(buffer, "123");
  char wide[32];
  EXPECT_EQ(jio_snprintf(wide, sizeof wide, "%s:%ld:%c", "port", 8000L, 'x'), 11);
  EXPECT_STREQ(wide, "port:8000:x");
}

TEST(JvmPrint, FprintfAlwaysWritesStandardError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The stream passed is stdout, yet the text must turn up on stderr. The answer counts
  // characters: "zip error 7" and the newline make 12.
  EXPECT_EQ(jio_fprintf(stdout, "zip %s %d\n", "error", 7), 12);
  fflush(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zip error 7\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(JvmLibrary, FindsSymbolsOfALoadedLibrary) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, and null otherwise.
  // The handle still counts as a reference, which dlclose gives back.
  void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(libc, nullptr);
  EXPECT_EQ(JVM_FindLibraryEntry(libc, "inet_pton"), dlsym(libc, "inet_pton"));
  EXPECT_NE(JVM_FindLibraryEntry(libc, "inet_pton"), nullptr);
  EXPECT_EQ(JVM_FindLibraryEntry(libc, "no_such_symbol_here"), nullptr);
  dlclose(libc);
}

TEST(JvmMisc, SmallEntries) {
  EXPECT_TRUE(JVM_IsNaN(NAN));
  EXPECT_FALSE(JVM_IsNaN(1.5));
  EXPECT_FALSE(JVM_IsNaN(INFINITY));
  EXPECT_EQ(JVM_ActiveProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(JVM_InitializeSocketLibrary(), 0);
  char path[] = "/a//b/";
  // The same pointer comes back and the doubled and trailing slashes stay: the path is not
  // normalized.
  EXPECT_EQ(JVM_NativePath(path), path);
  EXPECT_STREQ(path, "/a//b/");
  EXPECT_EQ(JVM_GetManagement(0x20010203), nullptr);
  // Wall-clock milliseconds, read without a thread.
  jlong before = static_cast<jlong>(time(NULL)) * 1000;
  // The reference time is cut to whole seconds, so the reading may already be up to 999 ms ahead
  // of it; the 2000 ms limit leaves room for that.
  jlong now = JVM_CurrentTimeMillis(NULL, NULL);
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 2000);
}

// volatile sig_atomic_t is the type C lets a handler write while the interrupted code reads it.
static volatile sig_atomic_t received;
static void countSignal(int sig) { received = sig; }

TEST(JvmSignal, FindHandleAndRaise) {
  EXPECT_EQ(JVM_FindSignal("USR2"), SIGUSR2);
  EXPECT_EQ(JVM_FindSignal("INT"), SIGINT);
  EXPECT_EQ(JVM_FindSignal("NOSUCH"), -1);
  // Only SIG_DFL and SIG_IGN are taken, as claims on the signal thread's signal: a function
  // address is refused, and so is a signal the VM keeps. No OS handler changes either way.
  struct {
    jint sig;
    void* handler;
    bool taken;
    int32_t claim;
  } cases[] = {
      {0, reinterpret_cast<void*>(SIG_DFL), false, 0},
      {SIGUSR2, reinterpret_cast<void*>(countSignal), false, 0},
      {SIGUSR2, reinterpret_cast<void*>(SIG_IGN), true, TARVOSA_SIGNAL_IGNORED},
      {SIGUSR2, reinterpret_cast<void*>(SIG_DFL), true, 0},
      {SIGUSR1, reinterpret_cast<void*>(2), false, 0},
      {SIGSEGV, reinterpret_cast<void*>(SIG_IGN), false, 0},
      {SIGQUIT, reinterpret_cast<void*>(SIG_DFL), false, 0},
  };
  for (const auto& c : cases) {
    // Both records start zeroed because sigaction fails for signal 0 and leaves them as they are;
    // the handlers then still compare equal.
    struct sigaction before = {}, after = {};
    sigaction(c.sig, nullptr, &before);
    EXPECT_EQ(JVM_HandleSignal(c.sig, c.handler) == JNI_TRUE, c.taken) << c.sig;
    sigaction(c.sig, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << c.sig;
    if (c.taken) {
      EXPECT_EQ(tarvosaSignal_claim(c.sig) & (TARVOSA_SIGNAL_JAVA | TARVOSA_SIGNAL_IGNORED),
                c.claim)
          << c.sig;
    }
  }
  // Installed directly with the system, since JVM_HandleSignal refuses function addresses.
  signal(SIGUSR2, countSignal);
  received = 0;
  EXPECT_TRUE(JVM_RaiseSignal(SIGUSR2));
  // Read straight after the call, so the handler must have run before JVM_RaiseSignal returns.
  EXPECT_EQ(received, SIGUSR2);
  // Put back so that no later test in this process meets countSignal.
  signal(SIGUSR2, SIG_DFL);
}

TEST(JvmVersion, VmRecordReadsAsEightOneZero) {
  jvm_version_info info;
  // Filled with ones, so the fields expected to be zero must really have been written.
  memset(&info, 0xFF, sizeof info);
  JVM_GetVersionInfo(NULL, &info, sizeof info);
  EXPECT_EQ(JVM_VERSION_MAJOR(info.jvm_version), 8u);
  EXPECT_EQ(JVM_VERSION_MINOR(info.jvm_version), 1u);
  EXPECT_EQ(JVM_VERSION_BUILD(info.jvm_version), 0u);
  EXPECT_EQ(info.update_version, 0u);
  EXPECT_EQ(info.special_update_version, 0u);
  EXPECT_EQ(info.is_attach_supported, 1u);
}

TEST(JvmVersion, JdkRecordIsClearedAndFilled) {
  // Four bytes longer than the record; the extra ones keep 0xFF unless the call writes too far.
  unsigned char bytes[sizeof(jdk_version_info) + 4];
  memset(bytes, 0xFF, sizeof bytes);
  jdk_version_info* info = reinterpret_cast<jdk_version_info*>(bytes);
  JDK_GetVersionInfo0(info, sizeof(jdk_version_info));
  // Version 1.8: the top byte holds 1 and the next one 8.
  EXPECT_EQ(info->jdk_version, 0x01080000u);
  EXPECT_EQ(info->update_version, 102u);
  EXPECT_EQ(info->special_update_version, 0u);
  EXPECT_EQ(info->thread_park_blocker, 1u);
  EXPECT_EQ(info->post_vm_init_hook_enabled, 1u);
  EXPECT_EQ(info->pending_list_uses_discovered_field, 1u);
  EXPECT_EQ(info->reserved2, 0u);
  EXPECT_EQ(bytes[sizeof(jdk_version_info)], 0xFF);  // nothing past the given size
}

TEST(JvmVersion, OptionalEntryLookup) {
  EXPECT_EQ(JDK_InitJvmHandle(), 1);
  EXPECT_EQ(JDK_FindJvmEntry("JVM_GetVersionInfo"), reinterpret_cast<void*>(JVM_GetVersionInfo));
}

TEST(JvmVersionDeathTest, MismatchesStop) {
  // This style runs the test afresh in a new process instead of continuing in a forked copy, which
  // matters if other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  unsigned char big[64];
  // The buffer is larger than the 32 bytes claimed, so it is the size check that stops the process
  // and not an overrun.
  EXPECT_DEATH(JVM_GetVersionInfo(NULL, reinterpret_cast<jvm_version_info*>(big), 32),
               "INTERNAL ERROR: jvm_version_info size wrong");
  // A name that cannot be found ends the process; the caller never gets a null to test.
  EXPECT_DEATH(JDK_FindJvmEntry("JVM_GetThreadStateValues"),
               "INTERNAL ERROR: JDK_FindJvmEntry: Missing function 'JVM_GetThreadStateValues'");
}
