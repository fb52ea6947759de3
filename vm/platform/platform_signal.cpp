// Runtime-library signals: handlers, default actions, raising, and the table of signal names
// that the class library's Signal class looks up.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "tarvosa/os_thread.h"

struct SignalName {
  const char* name;
  int32_t number;  // 0 = the signal does not exist on this platform
};

// Searched in this order; names without a signal of this platform map to 0.
static const SignalName SIGNAL_TABLE[] = {
    {"HUP", SIGHUP},   {"QUIT", SIGQUIT},     {"TRAP", SIGTRAP}, {"BUS", SIGBUS},
    {"KILL", SIGKILL}, {"USR1", SIGUSR1},     {"USR2", SIGUSR2}, {"PIPE", SIGPIPE},
    {"ALRM", SIGALRM}, {"STKFLT", SIGSTKFLT}, {"CHLD", SIGCHLD}, {"CONT", SIGCONT},
    {"STOP", SIGSTOP}, {"TSTP", SIGTSTP},     {"TTIN", SIGTTIN}, {"TTOU", SIGTTOU},
    {"URG", SIGURG},   {"XCPU", SIGXCPU},     {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM},
    {"PROF", SIGPROF}, {"WINCH", SIGWINCH},   {"IO", SIGIO},     {"PWR", SIGPWR},
    {"SYS", SIGSYS},   {"IOT", SIGIOT},       {"UNUSED", 0},     {"POLL", SIGPOLL},
    {"CLD", SIGCHLD},  {"INT", SIGINT},       {"ILL", SIGILL},   {"ABRT", SIGABRT},
    {"FPE", SIGFPE},   {"SEGV", SIGSEGV},     {"TERM", SIGTERM}, {"EMT", 0},
    {"INFO", 0},       {"LOST", 0},           {"CANCEL", 0},     {"FREEZE", 0},
    {"LWP", 0},        {"THAW", 0},
};
static_assert(sizeof SIGNAL_TABLE / sizeof SIGNAL_TABLE[0] == 42);

int32_t tarvosaSignal_setHandler(TarvosaSignalHandler handler, int32_t number) {
  return number != 0 && signal(number, handler) != SIG_ERR ? 1 : 0;
}

int32_t tarvosaSignal_setDefault(int32_t number) {
  return signal(number, SIG_DFL) != SIG_ERR ? 1 : 0;
}

int32_t tarvosaSignal_isIgnored(int32_t number) {
  struct sigaction current;
  if (sigaction(number, NULL, &current) != 0) return 0;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN ? 1 : 0;
}

int32_t tarvosaSignal_findByName(const char* name) {
  for (const SignalName& entry : SIGNAL_TABLE) {
    if (strcmp(entry.name, name) == 0) return entry.number != 0 ? entry.number : -1;
  }
  return -1;
}

int32_t tarvosaSignal_raise(int32_t number) { return kill(getpid(), number) == 0 ? 1 : 0; }
