// The debugger's socket transport "dt_socket", linked into the executable: JDWP packets over the
// VM's interruptible sockets (tarvosa/socket.h), one listening socket and one connection at a
// time, and the choice between it and a transport library when the debug agent loads one.
#pragma once

#include <jdwpTransport.h>
#include <stdint.h>

// The transport's OnLoad entry: the interface for version 1.0 once per process (-5 afterwards,
// -3 for another version).
extern "C" jint JNICALL jdwpSocketTransport_OnLoad(JavaVM* jvm, jdwpTransportCallback* callbacks,
                                                   jint version, jdwpTransportEnv** env);

// Address text → IPv4 address. "PORT" or "HOST:PORT"; an empty host is defaultHost (host byte
// order), "*" every interface; a port is decimal digits from 0 to 65535 and nothing else.
// JDWPTRANSPORT_ERROR_NONE, or the error with the thread's last transport message set.
struct TarvosaSocketAddress;
jdwpTransportError tarvosaJDWP_parseAddress(const char* text, uint32_t defaultHost,
                                            TarvosaSocketAddress* address);

// Handles of the transports that are part of the executable, as the agent's library loader
// hands them out in place of a library handle.
constexpr intptr_t TARVOSA_JDWP_BUILT_IN_SOCKET = 1;
// The built-in handle for a transport library's file name ("libdt_socket.so", with or without
// directories), 0 for any other name.
intptr_t tarvosaJDWP_builtInTransport(const char* fileName);
// The OnLoad entry of a built-in handle, NULL for any other.
jdwpTransport_OnLoad_t tarvosaJDWP_builtInTransportEntry(intptr_t handle);
