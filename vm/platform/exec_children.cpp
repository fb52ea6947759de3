// The exec calls of the class library's process launcher, wrapped at link time (--wrap): a child
// starts with an empty signal mask, not with the signals the VM's threads keep blocked for the
// signal thread. Handlers become default actions through exec itself; the VM sets no SIG_IGN.
// The calls run in a vfork child: they only change the calling thread's mask.
#include <signal.h>

extern "C" int __real_execve(const char* path, char* const argv[], char* const envp[]);
extern "C" int __real_execvp(const char* file, char* const argv[]);

static void emptyMask() {
  sigset_t none;
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &none, NULL);
}

extern "C" int __wrap_execve(const char* path, char* const argv[], char* const envp[]) {
  emptyMask();
  return __real_execve(path, argv, envp);
}

extern "C" int __wrap_execvp(const char* file, char* const argv[]) {
  emptyMask();
  return __real_execvp(file, argv);
}
