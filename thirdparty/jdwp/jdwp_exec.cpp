// The debug agent's launch of a debugger (its launch= option), in place of the fetched platform
// file: the command line split at blanks and run by a forked child. The child is a copy of the
// whole VM, so when its exec fails it leaves with _exit, running none of the VM's exit handlers
// and flushing none of its buffers; the split reads nothing past the line's end.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern "C" {
#include "sys.h"
}

static bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

int dbgsysExec(char* cmdLine) {
  size_t length = strlen(cmdLine);
  char* args = static_cast<char*>(malloc(length + 1));
  // A word and its separator take two bytes at least.
  char** argv = static_cast<char**>(malloc((length / 2 + 2) * sizeof(char*)));
  if (args == NULL || argv == NULL) {
    free(args);
    free(argv);
    return SYS_NOMEM;
  }
  memcpy(args, cmdLine, length + 1);
  int argc = 0;
  for (char* p = args; *p != '\0';) {
    while (isBlank(*p)) p++;
    if (*p == '\0') break;
    argv[argc++] = p;
    while (*p != '\0' && !isBlank(*p)) p++;
    if (*p != '\0') *p++ = '\0';
  }
  argv[argc] = NULL;
  pid_t pid = argc > 0 ? fork() : -1;
  if (pid == 0) {
    long openMax = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < openMax; fd++) close(static_cast<int>(fd));
    execvp(argv[0], argv);
    _exit(255);
  }
  free(args);
  free(argv);
  return pid < 0 ? SYS_ERR : SYS_OK;
}
