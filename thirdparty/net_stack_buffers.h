/* Read by libnet's socket and datagram natives before their own text (-include): their buffer on
 * the native stack becomes 8 KB, the size OpenJDK takes for 32-bit builds, instead of the 64 KB
 * of 64-bit builds, which fill the VM's small native stacks (80 KB with a 16 KB reserve) so that
 * the exception a timed-out read throws cannot even be loaded. Larger transfers still take their
 * buffer from the C heap. */
#include "net_util.h"
#undef MAX_BUFFER_LEN
#define MAX_BUFFER_LEN 8192
